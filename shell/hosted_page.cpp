#include "shell/hosted_page.h"

#include "data/grid/tag.h"

#include <QHash>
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

} // namespace shell
