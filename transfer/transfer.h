#pragma once
// The import page and the list export, attached to the main window.

namespace transfer {
// Registers the import page ("FrImportar") and connects the export to the main window.
void registerTransfer();
} // namespace transfer
