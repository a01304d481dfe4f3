# Compiler warnings and the hardening flags the program ships with.
add_compile_options(-Wall -Wextra)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(WIN32)
  # PE images: address-space randomisation (64-bit too) and no executable data. The stack
  # protector needs mingw's libssp, linked statically like the rest of the runtime.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
  if(NOT RILO_SANITIZE)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection=full)
if(NOT RILO_SANITIZE)
  # FORTIFY needs optimisation; the sanitizer build runs at -O1 and checks bounds itself.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

if(RILO_SANITIZE)
  # The sanitizer build exists to run the tests: -O1 keeps the checks quick to compile and
  # to run, and line tables are all their stack traces need.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
