#pragma once
// A work page hosted in the main window. The window recognises its pages by the dynamic
// property "Tag" = 1; the page's hint (the dynamic property "Hint", never a tool tip over its
// background) becomes the window's title while shown.

#include <QFrame>
#include <functional>

class QAbstractButton;
class QLabel;

namespace shell {

class HostedPage : public QFrame {
    Q_OBJECT
public:
    HostedPage(const QString& name, const QString& hint, QWidget* parent = nullptr);
    // Runs every time the main window shows the page.
    virtual void Inicializa();
    int timesInitialized() const { return m_inits; }

private:
    int m_inits = 0;
};

using PageFactory = std::function<HostedPage*(QWidget* parent)>;

// The main window's pages by name: "FrContatos", "FrCategorias", "FrImportar". A later module
// registers its real page here before the main window is created; a name without a
// registration gets an empty page with the right name and hint.
void registerPage(const QString& name, PageFactory factory);
HostedPage* createPage(const QString& name, const QString& hint, QWidget* parent);

// ---- Pages of the main window (its descendants marked Tag 1) -----------------------------------
// Hides the page shown, loads `frame`'s grid layouts from `savePath`, shows it with its hint in
// `titulo` and `botao` pressed, and starts it.
void Carrega_Frame(QWidget* principal, const QString& savePath, QWidget* frame, QLabel* titulo,
                   QAbstractButton* botao);
// Hides the page shown, keeping its grid layouts in `savePath`.
void Esconde_Frame_Aberto(QWidget* principal, const QString& savePath);
// Loads (or saves) the layout of every grid of `frame`, one file each in `savePath`.
void Carrega_Layout_Grids(bool carregar, QWidget* frame, const QString& savePath);
// Clicks the enabled push button named `nome` on the page shown.
void Clica_Botao_Frame_Aberto(const QString& nome, QWidget* principal);

} // namespace shell
