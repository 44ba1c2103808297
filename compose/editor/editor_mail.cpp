/*
 * Builds the mail editor's dialog by hand and gives the program its single instance of it. The
 * constructor lays out the widgets, fills their menus and bars, and then has the spool code set up
 * what sending needs. Text chosen or typed in the two font boxes reaches the document by two
 * routes, the boxes' own activated signal and the dialog's event filter, which both end in the
 * same click methods. Changes to the subject or the document raise one shared flag that closing
 * the window consults.
 */
#include "compose/editor/editor_mail.h"

#include "compose/spool.h"
#include "data/primeiro_uso.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "shell/messages.h"
#include "shell/placement.h"

#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace compose {

namespace {

// Empty means that no folder was set, and Editor_Mail() then takes the station's data folder. It
// is read when an editor is created, so setting it later does not move one that already exists.
QString g_programFolder;

} // namespace

// ---- The window ----------------------------------------------------------------------------------

TFEditor_Mail::TFEditor_Mail(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("TFEditor_Mail"));
    setWindowTitle(QStringLiteral("Editor de E-mails"));
    // montaTela() must run first, because montaComandos() works on the menu bar and tool bars
    // created there.
    montaTela();
    montaComandos();
    resize(737, 467);

    m_spool = spool::spoolFolder(m_programFolder);
    QString erro;
    // A failure is reported but does not stop the constructor, so the window can still be used for
    // writing.
    if (!spool::Extrai_Executavel_envio_email(m_programFolder, &erro))
        shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Erro);
}

TFEditor_Mail::~TFEditor_Mail() = default;

void TFEditor_Mail::montaTela() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(2);
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    raiz->setMenuBar(MenuBar);

    edtexto = new EdTexto(this);
    cmbFont = new QFontComboBox(this);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setAccessibleName(QStringLiteral("Fonte"));
    cmbFont->setMaxVisibleItems(20);
    // Without the completer a half-typed font name stays as typed. NoInsert likewise keeps Enter
    // from adding the typed text to the list as a new entry.
    cmbFont->setCompleter(nullptr);
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setAccessibleName(QStringLiteral("Tamanho da fonte"));
    // Sizes that are not in the list can be typed. This also creates the box's line edit, which
    // the loop below dereferences.
    cmbFontSize->setEditable(true);
    cmbFontSize->setCompleter(nullptr);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMinimumContentsLength(3);
    for (QComboBox* c : {static_cast<QComboBox*>(cmbFont), cmbFontSize})
        c->lineEdit()->installEventFilter(this);

    // Three bars; montaComandos fills them.
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(i + 1));
        bar->setIconSize(QSize(16, 16));
        raiz->addWidget(bar);
    }

    auto* envio = new QHBoxLayout;
    envio->setContentsMargins(4, 0, 4, 0);
    auto* lbAssunto = new QLabel(QStringLiteral("&Assunto:"), this);
    EdAssunto = new QLineEdit(this);
    EdAssunto->setObjectName(QStringLiteral("EdAssunto"));
    lbAssunto->setBuddy(EdAssunto);
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setStatusTip(dica);
        // Push buttons in a QDialog are auto-default, so without this Enter in the subject field
        // could press one of them.
        b->setAutoDefault(false);
        return b;
    };
    SendButton = botao("SendButton", QStringLiteral("Enviar Email"), QStringLiteral("Enviar e-mail."));
    SetupButton = botao("SetupButton", QStringLiteral("Configurar Conta de E-mail"),
                        QStringLiteral("Configurar opções do e-mail."));
    AttachButton = botao("AttachButton", QStringLiteral("Anexar Arquivo"), QStringLiteral("Anexar arquivo."));
    envio->addWidget(lbAssunto);
    envio->addWidget(EdAssunto, 1);
    envio->addWidget(SendButton);
    envio->addWidget(SetupButton);
    envio->addWidget(AttachButton);
    raiz->addLayout(envio);

    raiz->addWidget(edtexto, 1);

    auto* lbAnexos = new QLabel(QStringLiteral("   Anexos:"), this);
    lbAnexos->setStyleSheet(QStringLiteral("background: palette(mid); color: palette(bright-text);"));
    LsAnexos = new QListWidget(this);
    LsAnexos->setObjectName(QStringLiteral("LsAnexos"));
    LsAnexos->setAccessibleName(QStringLiteral("Anexos"));
    LsAnexos->setFixedHeight(83);
    LsAnexos->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has no Delete handling of its own; eventFilter() supplies it.
    LsAnexos->installEventFilter(this);
    LsAnexos->setStatusTip(QStringLiteral("Duplo clique abre o arquivo; Delete o retira da lista."));
    lbAnexos->setBuddy(LsAnexos);
    raiz->addWidget(lbAnexos);
    raiz->addWidget(LsAnexos);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    raiz->addWidget(StatusBar);

    connect(SendButton, &QPushButton::clicked, this, &TFEditor_Mail::SendButtonClick);
    connect(SetupButton, &QPushButton::clicked, this, &TFEditor_Mail::SetupButtonClick);
    connect(AttachButton, &QPushButton::clicked, this, &TFEditor_Mail::AttachButtonClick);
    connect(LsAnexos, &QListWidget::itemDoubleClicked, this, &TFEditor_Mail::LsAnexosDblClick);
    connect(cmbFont, &QComboBox::activated, this, &TFEditor_Mail::cmbFontClick);
    connect(cmbFontSize, &QComboBox::activated, this, &TFEditor_Mail::cmbFontSizeClick);
    connect(edtexto, &QTextEdit::currentCharFormatChanged, this, &TFEditor_Mail::edtextoCurTextStyleChanged);
    // EdTexto emits this only after isOpenableLink() accepted the target, so the target goes
    // straight to the platform here.
    connect(edtexto, &EdTexto::linkAberto, this, [](const QString& alvo) { platform::shellOpen(alvo); });
    connect(EdAssunto, &QLineEdit::textChanged, this, [this] { m_naoEnviado = true; });
    // contentsChanged also fires for changes of formatting, so making a word bold counts as unsent
    // work too.
    connect(edtexto->document(), &QTextDocument::contentsChanged, this, [this] { m_naoEnviado = true; });
    // The signal connected above reports later changes only, so the starting format needs this one
    // direct call.
    edtextoCurTextStyleChanged();
}

bool TFEditor_Mail::event(QEvent* e) {
    // Status tips climb from the hovered widget through its parents. A plain dialog has no status
    // bar to catch them, so they stop here. The empty tip sent when the pointer leaves clears the
    // bar.
    if (e->type() == QEvent::StatusTip) {
        StatusBar->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

// Asks only when something changed since the last send and the subject or the text holds more than
// blanks. A subject of three spaces over an empty text closes without a question, and attachments
// alone do not raise one.
void TFEditor_Mail::reject() {
    const bool digitado =
        !EdAssunto->text().trimmed().isEmpty() || !edtexto->toPlainText().trimmed().isEmpty();
    if (m_naoEnviado && digitado &&
        !shell::Confirmar(
            QStringLiteral("O e-mail digitado ainda não foi enviado. Deseja fechar o editor assim mesmo?"),
            edtexto, shell::Padrao::Nao))
        return;
    QDialog::reject();
}

void TFEditor_Mail::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // Moves that happen before the window is shown are not reported, only those of a visible
    // window.
    if (isVisible()) shell::OnMove(this);
}

bool TFEditor_Mail::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut && (o == cmbFont->lineEdit() || o == cmbFontSize->lineEdit())) {
        // A name or size typed and left applies as Enter does, and the focus goes where it went.
        auto* caixa = static_cast<QLineEdit*>(o);
        // Opening a drop-down list also takes the focus, with PopupFocusReason, and must not apply
        // a half-typed value. isModified() is true for the user's typing and not for text the
        // program set.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && caixa->isModified()) {
            // Cleared before applying, so that a further loss of focus does not apply the same
            // text twice.
            caixa->setModified(false);
            o == cmbFont->lineEdit() ? cmbFontClick() : cmbFontSizeClick();
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (o == LsAnexos && k->key() == Qt::Key_Delete) {
            // Deleting the item also takes it out of the list widget. An item can be current
            // without being selected, and then nothing is removed, though the key is still
            // consumed.
            if (QListWidgetItem* it = LsAnexos->currentItem(); it && it->isSelected()) delete it;
            return true;
        }
        // Enter in a font box applies it and goes no further (the dialog would take it).
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (o == cmbFont->lineEdit() || o == cmbFontSize->lineEdit())) {
            // The value is applied right here, so the focus-out branch above must no longer see it
            // as pending.
            static_cast<QLineEdit*>(o)->setModified(false);
            if (o == cmbFont->lineEdit())
                cmbFontClick();
            else
                cmbFontSizeClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- The one editor ------------------------------------------------------------------------------

void setProgramFolder(const QString& folder) {
    g_programFolder = folder;
}

TFEditor_Mail* Editor_Mail() {
    // The pointer turns null by itself if the dialog is ever destroyed, so it cannot dangle.
    static QPointer<TFEditor_Mail> editor;
    return primeiroUso(editor, [] {
        // The spool sits beside the program in a build folder, in the user's data folder when
        // installed.
        const QString pasta =
            g_programFolder.isEmpty()
                ? QFile::decodeName(QByteArray::fromStdString(platform::stationFolders().data))
                : g_programFolder;
        return new TFEditor_Mail(pasta);
    });
}

} // namespace compose
