#include "modules/loader/app_caption.h"

namespace tarvex {

std::string AppCaption() { return kDefaultAppCaption; }

}  // namespace tarvex
