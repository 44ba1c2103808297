#pragma once
// The import page and the list export, attached to the main window.

namespace transfer {
// Registers the import page ("FrImportar"), connects the export to the main window and gives the
// opt-out list the import's reader (registraLeitorDescadastros).
void registerTransfer();
// The opt-out list reads its files with the import page's reader of text files and spreadsheets.
void registraLeitorDescadastros();
} // namespace transfer
