#pragma once
// The SMTP settings dialog of `email`.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QTimer;

class TFConfiguracoes : public QDialog {
    Q_OBJECT
public:
    // `lsConfig`: the settings-line list of the sending run, refilled by every load and save.
    TFConfiguracoes(const QString& path, QStringList* lsConfig, QWidget* parent = nullptr);

    bool confirmou = false;
    // The password field's hint when the saved password can no longer be read.
    static const QString SenhaPerdida;

    // False when loading stopped early or saving failed (the reason in errorText()).
    bool Salvar_Carregar(bool carregar, const QString& path);
    QString errorText() const { return m_erro; }
    void habilita_autenticacao();

    QLineEdit *EdSMTP, *EdMail, *EdNome, *EdUsuario, *EdSenha;
    QSpinBox *EdPorta, *EdIntervalo, *EdMaximoHora;
    QCheckBox *CkAutenticacao, *CkSsl;
    QCheckBox *CkListUnsubscribe = nullptr, *CkRodape = nullptr;
    QLineEdit* EdRodape = nullptr;
    // The height the opt-out header and footer add to the dialog.
    static constexpr int AlturaDescadastro = 72;
    QPushButton *Btconfirma, *BtVoltar;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
    void TimerTimer();
    void BtconfirmaClick();
    void BtVoltarClick();
    void CkAutenticacaoClick();
    void informar(const QString& texto);
    void montaDescadastro(QWidget* box, int y);
    void carregaDescadastro(const QStringList& lines);

    QString m_path, m_erro;
    QStringList* m_lsConfig;
    QStringList m_own;
};
