#pragma once
// The SMTP settings dialog of `email`. Built of layouts, one group of fields per concern inside a
// scroll area, so it can be resized, grows with what it holds and shows every text whole on a
// small screen (or at twice the scale) by scrolling rather than cutting.
#include "sender/conexao.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QPushButton;
class QTimer;
class QVBoxLayout;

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

    // The mode the security box shows.
    sender::Seguranca seguranca() const;
    void setSeguranca(sender::Seguranca s);

    QLineEdit *EdSMTP, *EdMail, *EdNome, *EdUsuario, *EdSenha;
    QSpinBox *EdPorta, *EdIntervalo, *EdMaximoHora;
    QCheckBox* CkAutenticacao;
    QComboBox* CbSeguranca; // "Nenhuma", "STARTTLS", "SSL/TLS"
    QCheckBox *CkListUnsubscribe = nullptr, *CkRodape = nullptr;
    QLineEdit* EdRodape = nullptr;
    // "Caixa de retorno": where bounces and replies arrive, read by "Verificar retornos".
    QCheckBox *CkRetorno = nullptr, *CkRetornoMesmaConta = nullptr;
    QComboBox *CbRetornoProtocolo = nullptr, *CbRetornoSeguranca = nullptr;
    QLineEdit *EdRetornoServidor = nullptr, *EdRetornoUsuario = nullptr, *EdRetornoSenha = nullptr,
              *EdRetornoPasta = nullptr;
    QSpinBox* EdRetornoPorta = nullptr;
    QPushButton *Btconfirma, *BtVoltar;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    // A group of the dialog, with a form for its fields; more settings go in groups of their own.
    QFormLayout* novoGrupo(const char* nome, const QString& titulo);
    // A labelled row: the label is the field's buddy, so the field is announced by its text.
    QLabel* linha(QFormLayout* form, const char* nome, const QString& texto, QWidget* campo);

private:
    void FormShow();
    void TimerTimer();
    void BtconfirmaClick();
    void BtVoltarClick();
    void CkAutenticacaoClick();
    void segurancaMudou();
    void informar(const QString& texto);
    void montaDescadastro(QFormLayout* form);
    void carregaDescadastro(const QStringList& lines);
    void montaRetorno();
    void carregaRetorno(const QStringList& lines);
    void habilitaRetorno();
    void retornoMudou();
    void tamanhoInicial();

    QString m_path, m_erro;
    QStringList* m_lsConfig;
    QStringList m_own;
    QStringList m_seguintes; // lines after those this dialog knows, kept as they came
    QVBoxLayout* m_grupos = nullptr;
    QScrollArea* m_rolagem = nullptr;
    bool m_portaDigitada = false; // the user set the port in this showing: never replaced
    bool m_propondo = false;      // the dialog itself is setting the port or the mode
    bool m_portaRetornoDigitada = false; // the same for the return mailbox's port
};
