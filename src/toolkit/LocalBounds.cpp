#include "toolkit/LocalBounds.h"

#include "toolkit/LocalHandles.h"

bool LocalSourceInside(const std::string& path, const std::string& folder) {
  return OpenLocalSourceBeneath(path, folder).has_value();
}

bool LocalTargetInside(const std::string& path, const std::string& folder) {
  return OpenLocalTargetBeneath(path, folder).has_value();
}
