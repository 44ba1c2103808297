#pragma once
// The contacts page's "LGPD" button: its menu holds "Dados do Titular" (the current contact's
// whole record saved as PDF and JSON where the user chooses) and "Excluir e Anonimizar".

class TFrContatos;

namespace titular {
// Each acts on the page's current contact (one at a time); true when it did its work.
bool Dados_Do_Titular(TFrContatos* page);
bool Excluir_E_Anonimizar(TFrContatos* page);
} // namespace titular

namespace contacts {
void registerTitular();
} // namespace contacts
