// The process-wide print backend: the system's own unless a test installed another.
#include "platform/printer.h"

namespace platform {
namespace {

PrintBackend* g_installed = nullptr;

} // namespace

PrintBackend& printBackend() { return g_installed ? *g_installed : systemPrintBackend(); }

void setPrintBackend(PrintBackend* backend) { g_installed = backend; }

} // namespace platform
