#pragma once
// The access password's two windows: the login asked at start when a password is set, and the
// dialog that creates, changes or removes it. The stored form is in shell/senha_hash.h.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class TFPrincipal;

namespace shell::senha {

// A password field: turns each typed character to upper case (one whose upper case is longer,
// such as "ß", stays as typed), shows "*" for each character whatever the widget style, and
// holds at most 19 characters.
void Prepara_Campo_Senha(QLineEdit* campo);

// The stored value of OPCOES row 1 (empty when the row or the value is missing).
QString Le_Senha_Guardada();
// Writes `valor` as OPCOES row 1 on the writing transaction and commits. Throws db::Error when
// the database refuses it or when no row was changed (row 1 missing).
void Grava_Senha_Guardada(const QString& valor);

} // namespace shell::senha

class TFLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFLogin(QWidget* parent = nullptr);

    void FormShow();
    void BtConfirmarClick();
    // True once "Entrar" accepted the password; read after the window closed.
    bool Sucesso = false;

    QLabel* LbTitulo = nullptr;
    QLineEdit* EdSenha = nullptr;
    QPushButton *BtConfirmar = nullptr, *BtSair = nullptr;

public slots:
    // Every way of closing without success (Sair, close box, Escape, Alt+F4) asks first.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};

class TFOpcoes : public QDialog {
    Q_OBJECT
public:
    explicit TFOpcoes(QWidget* parent = nullptr);

    void FormShow();
    void BtConfirmarClick();

    QGroupBox* GbSenha = nullptr;
    QLineEdit *EdSenha = nullptr, *EdConfirma = nullptr;
    QLabel* LbAviso = nullptr;
    QPushButton *BtConfirmar = nullptr, *BtVoltar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};

namespace shell::senha {
// The windows of this run, made on first use and kept.
TFLogin* FLogin();
TFOpcoes* FOpcoes();
// The start-up check: true when no password is set or the login accepted it.
bool Verifica_Senha_Acesso(TFPrincipal* principal);
// The menu item "Criar\Alterar Senha de Acessos": the dialog, modal.
void MiCriar_Alterar_SenhaClick();
} // namespace shell::senha
