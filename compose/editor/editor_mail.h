#pragma once
// The e-mail editor "Editor de E-mails": a rich-text document, its subject and attachments, and
// the commands that hand it to the mail spool and start the runner.
#include "compose/lista_envio.h"

#include <QDialog>
#include <QTextEdit>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QProcess;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;

namespace compose {

// The document area: pictures pasted or dropped become part of the document, addresses typed
// before Tab, Enter or Space become links, and Ctrl+click opens a web or mail link.
class EdTexto : public QTextEdit {
    Q_OBJECT
public:
    explicit EdTexto(QWidget* parent = nullptr);
    // Adds the picture to the document at the cursor.
    void insereFigura(const QImage& image);
    // A dropped file or address: a picture goes in as a picture, an .htm/.html/.txt/.rtf document
    // as its content, anything else as a link to it.
    void insereSolto(const QUrl& url);
    // Turns the address just typed before the cursor into a link; true when one was made.
    bool criaLinkAntesDoCursor();

signals:
    // A link the user asked to open (already checked to be web or mail).
    void linkAberto(const QString& target);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int m_figuras = 0;
};

class TFEditor_Mail : public QDialog {
    Q_OBJECT
public:
    // `programFolder`: the folder of the running program; the spool folder is "envio" in it.
    explicit TFEditor_Mail(const QString& programFolder, QWidget* parent = nullptr);
    ~TFEditor_Mail() override;

    QString spoolPath() const { return m_spool; }

    // The recipient list (LsLista), one address per entry, each with its contact's values (see
    // campos.h), filled by the contacts page.
    spool::ListaEnvio LsLista;

    EdTexto* edtexto = nullptr;
    QLineEdit* EdAssunto = nullptr;
    QPushButton *SendButton = nullptr, *SetupButton = nullptr, *AttachButton = nullptr;
    QListWidget* LsAnexos = nullptr;
    QFontComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenuBar* MenuBar = nullptr;

    void SendButtonClick() { envia(false); }
    // "Enviar teste": once, to the sender's own address, with the first recipient's values.
    void enviaTeste() { envia(true); }
    void SetupButtonClick();
    void AttachButtonClick();
    void adicionaAnexos(const QStringList& files);
    void LsAnexosDblClick();
    void cmbFontClick();
    void cmbFontSizeClick();
    void edtextoCurTextStyleChanged();
    void mitExitClick() { reject(); }
    // Esc, the window's close and "Sair": with a subject or text typed since the last send, asks
    // first ("Não" the default); the window keeps them for its next opening either way.
    void reject() override;
    // A subject or text was typed (or changed) since the editor last handed the e-mail to the runner.
    bool naoEnviado() const { return m_naoEnviado; }
    // The status bar tells how many recipients the list holds.
    void mostraDestinatarios();

    bool salvaComo(const QString& path);
    bool abre(const QString& path);
    // Finds `texto` after the cursor (wrapping to the start once); true when found.
    bool localiza(const QString& texto, bool maiusculas = false);
    // Replaces every occurrence; the number replaced.
    int substituiTudo(const QString& texto, const QString& por, bool maiusculas = false);

    // True while a started runner has neither answered nor ended.
    bool aguardandoRunner() const { return m_runner != nullptr; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void envia(bool teste);
    void montaTela();
    void montaComandos();
    void liberaEnvio();
    void aplicaFormato(const QTextCharFormat& f);
    void preencheTamanhos(const QString& familia);
    void novo();
    void abrir();
    void salvar();
    void salvarComo();
    void localizar();
    void localizarProxima();
    void substituir();
    void insereFiguraDeArquivo();
    void insereArquivo();
    void insereHyperlink();
    void insereSimbolo();
    void mudaTamanho(int passo, bool umPonto);
    void escolheCor(int qual);
    void alinha(Qt::Alignment a);
    void lista(int estilo);
    void recua(int passo);
    void espacamento(int percent);

    QString m_programFolder, m_spool, m_arquivo, m_ultimaBusca;
    bool m_guarda = false;
    bool m_naoEnviado = false;
    QProcess* m_runner = nullptr;
    QTimer* m_esperaRunner = nullptr;
};

// The one editor of the program, made on first use with the spool beside the program.
// The data folder of this station (config.ini's line 2), where the sends' files are kept for the
// returns; the spool folder when there is no main window.
QString pastaDosDados(const QString& spoolFolder);
TFEditor_Mail* Editor_Mail();
// The folder the editor takes as the program's (the running program's folder unless set first).
void setProgramFolder(const QString& folder);

} // namespace compose
