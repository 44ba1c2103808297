#include "reports/report/listagem.h"

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/primeiro_uso.h"
#include "reports/columns/colunas.h"
#include "reports/columns/configurar_colunas.h"
#include "reports/report/qr_contatos.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace reports {

namespace {

// A static inside the function exists from its first call on, so setSavePathSource does not depend
// on the order in which globals are built.
std::function<QString()>& fonteSavePath() {
    static std::function<QString()> fonte;
    return fonte;
}

QString arquivoColunas() {
    return Save_Path() + QString::fromLatin1(Arquivo_Colunas);
}

ListQuery* listaDa(TFrContatos* page) {
    return page && page->Grid ? page->Grid->query() : nullptr;
}

// The stored grid layout is loaded just before the page is shown; the file decides which
// columns there are (a choice of none included, which no layout keeps).
class SegueArquivo : public QObject {
public:
    // The page is the parent and deletes the filter, which is why registerContactList keeps no
    // pointer to it.
    explicit SegueArquivo(TFrContatos* page) : QObject(page), m_page(page) { page->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_page && e->type() == QEvent::Show)
            Ajusta_Colunas_Grid(arquivoColunas(), m_page->Grid, listaDa(m_page));
        // False lets the Show event go on to the page; true would swallow it.
        return false;
    }

private:
    TFrContatos* m_page;
};

void mostraContatos() {
    if (TFPrincipal* p = FPrincipal(); p && p->BtContatos) p->BtContatos->click();
}

} // namespace

QString Save_Path() {
    if (fonteSavePath()) return fonteSavePath()();
    return FPrincipal() ? FPrincipal()->savePath() : QString();
}

void setSavePathSource(std::function<QString()> source) {
    fonteSavePath() = std::move(source);
}

TFConfigurar_Colunas* Configurar_Colunas() {
    static QPointer<TFConfigurar_Colunas> dialogo;
    return primeiroUso(dialogo, [] { return new TFConfigurar_Colunas(FPrincipal()); });
}

TQrContatos* QrContatos() {
    static QPointer<TQrContatos> relatorio;
    return primeiroUso(relatorio, [] { return new TQrContatos(FPrincipal()); });
}

void MiConfigurar_ColunasClick(TFrContatos* page, const std::function<void()>& mostrar) {
    ListQuery* q = listaDa(page);
    if (!q) return;
    TFConfigurar_Colunas* dialogo = Configurar_Colunas();
    dialogo->Qy = q;
    dialogo->Save_Path = Save_Path();
    dialogo->exec();
    // Confirmou is read only after exec() has returned; without it the page and the grid stay as
    // they were.
    if (!dialogo->Confirmou) return;
    // Showing the page can run SegueArquivo on the grid, so the confirmed columns are loaded after
    // it.
    if (mostrar) mostrar();
    Carrega_Colunas_Grid_Conforme_Arquivo(arquivoColunas(), page->Grid, q);
}

void BtImprimirClick(TFrContatos* page) {
    if (!page || !page->BtImprimir || !page->BtImprimir->isEnabled() || page->ocupado()) return;
    ListQuery* q = listaDa(page);
    if (!q || !q->isOpen() || q->isEmpty()) return;
    const int linha = q->currentRow();
    if (Aplica_Colunas_Se_Mudaram(arquivoColunas(), page->Grid, q)) page->Grid->goToRow(linha);
    TQrContatos* relatorio = QrContatos();
    QString erro;
    // A database error or a full disk while the rows are walked is told; nothing is previewed.
    if (!relatorio->Prepara(q, Save_Path() + QString::fromLatin1(Arquivo_Orientacao), &erro)) {
        shell::Avisa_Se(true, erro, page->Grid, shell::MessageKind::Erro);
        return;
    }
    relatorio->Visualiza(page->window());
}

void registerContactList() {
    contacts::addContactsPageExtension([](TFrContatos* page) {
        new SegueArquivo(page);
        QObject::connect(page->BtImprimir, &QPushButton::clicked, page, [page] {
            // Nothing the printout runs into may end the program.
            try {
                BtImprimirClick(page);
            } catch (const std::exception& e) {
                shell::Avisa_Se(true, QString::fromLocal8Bit(e.what()), page->Grid, shell::MessageKind::Erro);
            }
        });
        QObject::connect(page->MiEscolher_Colunas, &QAction::triggered, page, [page] {
            TFPrincipal* principal = FPrincipal();
            if (principal && principal->MiConfigurar_Colunas && principal->isAncestorOf(page))
                principal->MiConfigurar_Colunas->trigger();
            else
                MiConfigurar_ColunasClick(page, {});
        });
        // The main window's menu item works on the page the window hosts.
        TFPrincipal* principal = FPrincipal();
        if (principal && principal->MiConfigurar_Colunas && principal->isAncestorOf(page))
            QObject::connect(principal->MiConfigurar_Colunas, &QAction::triggered, page,
                             [page] { MiConfigurar_ColunasClick(page, mostraContatos); });
    });
}

} // namespace reports
