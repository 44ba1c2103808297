#pragma once
// The e-mail editor and the "Enviar E-mail" button of the contacts page.

namespace compose {
void registerEditor();
} // namespace compose
