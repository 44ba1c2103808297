#include "shell/hosted_page.h"

#include "data/grid/tag.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace shell {

HostedPage::HostedPage(const QString& name, const QString& hint, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setProperty(grid::tag::Propriedade, grid::tag::Pagina);
    setProperty("HelpContext", 0);
    setProperty("Hint", hint);
    setAccessibleName(hint);
    setVisible(false);
}

void HostedPage::Inicializa() {
    ++m_inits;
}

static QHash<QString, PageFactory>& factories() {
    static QHash<QString, PageFactory> f;
    return f;
}

void registerPage(const QString& name, PageFactory factory) {
    factories().insert(name, std::move(factory));
}

HostedPage* createPage(const QString& name, const QString& hint, QWidget* parent) {
    HostedPage* page = nullptr;
    if (const auto it = factories().constFind(name); it != factories().constEnd() && *it)
        page = (*it)(parent);
    if (!page) page = new HostedPage(name, hint, parent);
    page->setObjectName(name);
    page->setProperty(grid::tag::Propriedade, grid::tag::Pagina);
    if (page->property("Hint").toString().isEmpty()) page->setProperty("Hint", hint);
    page->setVisible(false);
    return page;
}

// ---- Pages of the main window -------------------------------------------------------------------

// The main window's pages: its descendants marked Tag 1, not counting marks inside a page.
static QList<QWidget*> pagesOf(QWidget* principal) {
    QList<QWidget*> pages;
    const auto all = principal->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->property(grid::tag::Propriedade).toInt() != grid::tag::Pagina) continue;
        bool nested = false;
        for (QWidget* p = w->parentWidget(); p && p != principal; p = p->parentWidget())
            if (p->property(grid::tag::Propriedade).toInt() == grid::tag::Pagina) nested = true;
        if (!nested) pages << w;
    }
    return pages;
}

static QWidget* visiblePage(QWidget* principal) {
    for (QWidget* page : pagesOf(principal))
        if (!page->isHidden()) return page;
    return nullptr;
}

void Carrega_Frame(QWidget* principal, const QString& savePath, QWidget* frame, QLabel* titulo,
                   QAbstractButton* botao) {
    if (!frame) return;
    Esconde_Frame_Aberto(principal, savePath);
    Carrega_Layout_Grids(true, frame, savePath);
    frame->setVisible(true);
    if (titulo) titulo->setText(frame->property("Hint").toString());
    if (botao) botao->setChecked(true);
    if (auto* page = qobject_cast<HostedPage*>(frame)) page->Inicializa();
}

void Esconde_Frame_Aberto(QWidget* principal, const QString& savePath) {
    if (QWidget* page = visiblePage(principal)) {
        page->setVisible(false);
        Carrega_Layout_Grids(false, page, savePath);
    }
}

void Carrega_Layout_Grids(bool carregar, QWidget* frame, const QString& savePath) {
    if (!frame || savePath.trimmed().isEmpty()) return;
    const auto children = frame->findChildren<QWidget*>();
    for (QWidget* grid : children) {
        // The data grid lives in another library; it is called by name so this one need not link it.
        if (qstrcmp(grid->metaObject()->className(), "DbGrid") != 0) continue;
        const QString file =
            savePath + frame->objectName() + QLatin1Char('_') + grid->objectName() + QStringLiteral(".ini");
        bool ok = false;
        QMetaObject::invokeMethod(grid, carregar ? "loadLayout" : "saveLayout", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, ok), Q_ARG(QString, file));
    }
}

void Clica_Botao_Frame_Aberto(const QString& nome, QWidget* principal) {
    QWidget* page = visiblePage(principal);
    if (!page) return;
    const auto buttons = page->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (qstrcmp(b->metaObject()->className(), "QPushButton") != 0) continue;
        if (!b->isEnabled() || b->objectName().compare(nome, Qt::CaseInsensitive) != 0) continue;
        b->click();
        return;
    }
}

} // namespace shell
