#include "compose/editor/editor.h"

namespace compose {
void registerEditor() {}
} // namespace compose
