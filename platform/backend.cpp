/*
 * Hands out one shared backend, which must be installed first and outlive its use, as nothing here
 * owns it.
 */
#include "platform/backend.h"

#include <stdexcept>

namespace veloran {

namespace {
Backend* installed = nullptr;
}  // namespace

void InstallBackend(Backend* backend) {
  installed = backend;
}

Backend& InstalledBackend() {
  if (installed == nullptr) throw std::logic_error("no screen backend installed");
  return *installed;
}

}  // namespace veloran
