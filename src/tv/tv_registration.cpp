#include "tv/tv_registration.h"

#include <memory>

#include "app/screen_registry.h"
#include "tv/tv_screen.h"

void registerTvSubsystem() {
    registerTvPageMaker([](App&) -> std::shared_ptr<TvControlPage> { return std::make_shared<TvScreen>(); });
}
