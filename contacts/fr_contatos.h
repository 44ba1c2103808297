#pragma once
// The contacts page: six filters, the contact list with its count, and the buttons that open the
// contact editor and delete contacts with their telephones and category links.

#include "contacts/exclusao_contatos.h"
#include "data/db.h"
#include "shell/hosted_page.h"

#include <QStringList>
#include <functional>
#include <memory>

class DbGrid;
class DbLookupCombo;
class ListQuery;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
struct Modulos;

class TFrContatos : public shell::HostedPage {
    Q_OBJECT
public:
    explicit TFrContatos(Modulos& modulos, QWidget* parent = nullptr);
    ~TFrContatos() override;

    void Inicializa() override;
    void Atualiza_Lista();
    // The condition text of the filters as they are now (line 4 of the list).
    QString Condicao() const;

    void BtPesquisarClick();
    void BtLimparClick();
    void BtInserirClick();
    void BtAlterarClick();
    void BtDuplicarClick();
    void BtExcluirClick();
    void AcSelecionar_TodosExecute();
    // True when the key was used up.
    bool EdNomeKeyDown(QObject* sender, int key);

    bool Pode_Atualizar = true;
    // The list behind the grid (set by Inicializa).
    ListQuery* Qy = nullptr;

    QGroupBox *GbPesquisa = nullptr, *GbListagem = nullptr, *GbOpcoes = nullptr;
    QLineEdit *EdNome = nullptr, *EdEmail = nullptr, *EdTelefone = nullptr, *EdEndereco = nullptr,
              *EdEmpresa = nullptr;
    DbLookupCombo* EdCategoria = nullptr;
    QPushButton *BtPesquisar = nullptr, *BtLimpar = nullptr;
    DbGrid* Grid = nullptr;
    QPlainTextEdit* EdTexto = nullptr;
    QLabel *LbAviso = nullptr, *LbTotal_Aux = nullptr, *LbTotal = nullptr, *LbEspaco = nullptr;
    QPushButton *BtInserir = nullptr, *BtAlterar = nullptr, *BtExcluir = nullptr, *BtDuplicar = nullptr,
                *BtImprimir = nullptr, *BtEtiquetas = nullptr, *BtEmail = nullptr;
    QAction* AcSelecionar_Todos = nullptr;
    // Ctrl+N (the editor for a new contact), Ctrl+F (to the name filter), Ctrl+P (the printed list);
    // with Ctrl+T in the main window's menu "Contatos" while the page is shown.
    QAction *AcNovo = nullptr, *AcLocalizar = nullptr, *AcImprimir = nullptr;
    QMenu* MnContatos = nullptr;
    // The grid's title-row menu ("Escolher Colunas"), the labels menu and the e-mail menu; their
    // items belong to the column choice, the labels and the e-mail editor.
    QMenu *Popup_Colunas = nullptr, *Popup_etiquetas = nullptr, *Popup_Email = nullptr;
    QAction* MiEscolher_Colunas = nullptr;

    // While a deletion runs the page ignores its buttons (the deletion lets events through).
    bool ocupado() const { return m_ocupado; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Takes the grid's list once: counted on the side, the label placed when the count arrives.
    void preparaLista();
    void montaTela();
    void montaAtalhos();
    void Posiciona_Total();
    void abreEditor(bool duplicar);
    void excluiUm(int codigo);
    void excluiVarios(qint64 total);
    Modulos& m_modulos;
    bool m_ocupado = false;
};

namespace contacts {
// Makes the main window build the contacts and categories pages of this folder.
void registerPages();

// The folders above this one (printing, labels, the e-mail editor) attach their work to the
// page's buttons and menus through an extension that runs once for every contacts page made.
using ContactsPageExtension = std::function<void(TFrContatos*)>;
void addContactsPageExtension(ContactsPageExtension extension);
// Run by the page's constructor once its widgets exist.
void applyContactsPageExtensions(TFrContatos* page);

// Contacts sampled to choose how a filtered search is ordered.
constexpr int kAmostraOrdem = 2000;
// The ordering of a contacts search, always by name: walking the name index in order fills the
// first screen soon when many contacts match; when few do (fewer than 2 in a full sample of
// kAmostraOrdem contacts), reading the table and sorting the matches is quicker than walking the
// whole index, so the ordering is then an expression the index cannot serve.
QString ordemDaPesquisa(bool comFiltro, int amostra, int casados);
} // namespace contacts
