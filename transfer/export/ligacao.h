#pragma once
// Connects the main window's "Exportar Contatos" to the export of the contacts grid.

namespace exportacao {
void registraExportacao();
} // namespace exportacao
