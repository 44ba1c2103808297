#pragma once
// The categories page: the category list with a name filter, and the buttons that open the
// category editor and delete a category no contact uses.

#include "shell/hosted_page.h"

class DbGrid;
class ListQuery;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Modulos;

class TFrCategorias : public shell::HostedPage {
    Q_OBJECT
public:
    explicit TFrCategorias(Modulos& modulos, QWidget* parent = nullptr);
    ~TFrCategorias() override;

    void Inicializa() override;
    void Atualiza_Lista();
    QString Condicao() const;

    void BtPesquisarClick();
    void BtLimparClick();
    void BtInserirClick();
    void BtAlterarClick();
    void BtExcluirClick();
    // True when the key was used up.
    bool EdNomeKeyDown(QObject* sender, int key);

    bool Pode_Atualizar = true;
    ListQuery* Qy = nullptr;

    QGroupBox *GbListagem = nullptr, *GbPesquisa = nullptr, *GbOpcoes = nullptr;
    DbGrid* Grid = nullptr;
    QPlainTextEdit* EdTexto = nullptr;
    QLabel *LbTotal_Aux = nullptr, *LbTotal = nullptr;
    QLineEdit* EdNome = nullptr;
    QPushButton *BtPesquisar = nullptr, *BtLimpar = nullptr, *BtInserir = nullptr, *BtAlterar = nullptr,
                *BtExcluir = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Takes the grid's list once: counted on the side, the label placed when the count arrives.
    void preparaLista();
    void montaTela();
    void Posiciona_Total();
    Modulos& m_modulos;
};
