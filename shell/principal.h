#pragma once
// The main window: toolbar, menus, title band, status bar and the three hosted pages.

#include "shell/placement.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class QMargins;

namespace platform {
class WindowEndpoint;
}
namespace shell {
class HostedPage;
}

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The checks of start-up, in order: configuration, data folder, connection, database
    // version, access password, placement file. A failing step has already shown its message and
    // ended the process when this returns false.
    bool Inicia();
    // Restores the stored placement and shows the window.
    void Mostra();
    // Saves the visible page's grid layouts and the placement, then ends the process.
    void Encerra();
    // As Encerra, with a new start of the program once this one has ended.
    void Reinicia();

    QString savePath() const;
    // Points the placement storage at `file`; the placement flag is set when it does not exist
    // (the window then opens in the middle of the screen with the mouse).
    void usePlacementFile(const QString& file);
    bool placementFlag() const { return m_placementFlag; }
    // The bring-forward endpoint (null before start-up's checks passed).
    platform::WindowEndpoint* endpoint() const { return m_endpoint; }
    shell::FormPlacement& placement() { return m_placement; }

    // The configuration lines (line 1 the database, line 2 the data folder).
    QStringList LsConfig;
    // The print columns of the contact list.
    QStringList LsImpressao;

    QLabel* LbTitulo = nullptr;
    QLineEdit* EdVersao_BD = nullptr;
    QToolButton *BtContatos = nullptr, *BtCategorias = nullptr, *BtImportar = nullptr, *BtExportar = nullptr,
                *BtSair = nullptr;
    shell::HostedPage *FrContatos = nullptr, *FrCategorias = nullptr, *FrImportar = nullptr;
    QAction *MiContatos = nullptr, *MiCategorias = nullptr, *MiImportar_Contatos = nullptr,
            *MiExportar_Contatos = nullptr, *MiConfigurar_Etiquetas = nullptr,
            *MiCriar_Alterar_Senha = nullptr, *MiConfigurar_Colunas = nullptr, *Sobre1 = nullptr,
            *MiSair = nullptr, *Atualizar_Listas = nullptr, *MiLimpar_Pesquisas = nullptr;
    QLabel *StatusEditora = nullptr, *StatusMeio = nullptr, *StatusVersao = nullptr;

    // The access password check of start-up: true lets start-up go on. None is set until the
    // password module installs one.
    static void setAccessCheck(std::function<bool(TFPrincipal*)> check);

    // What a module above the frame adds to the main window: `montada` runs when a window has
    // been built (its menus and status bar exist), `antesDeConectar` in start-up right before the
    // connection opens (the configuration read and its data folder checked), `mostrada` once the
    // window has first been shown. Registered before the window is made.
    struct Extensao {
        std::function<void(TFPrincipal&)> montada, antesDeConectar, mostrada;
    };
    static void addExtensao(Extensao extensao);

signals:
    // After the contacts page was shown and searched, for the list export.
    void exportarContatos();
    void broughtForward();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildCentral();
    void buildStatusBar();
    void showPage(shell::HostedPage* page, QToolButton* button);
    // Brings a window whose title bar is off every screen back onto one (frame `moldura`).
    void poeNaTela(const QMargins& moldura);
    void BtExportarClick();
    void Sobre1Click();
    void bringForward();

    shell::FormPlacement m_placement;
    bool m_placementFlag = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_showingPage = false; // a page is being shown (its button gets checked meanwhile)
    QButtonGroup* m_pageButtons = nullptr;
    platform::WindowEndpoint* m_endpoint = nullptr;
};

// The main window of this process (null before it is created).
TFPrincipal* FPrincipal();
