/*
 * Builds and runs the window in which an e-mail is written, given attachments and sent. Menu,
 * toolbar and context menu commands share the same actions; they edit the QTextDocument through
 * its cursor, and the editor's signals then bring the font boxes and check marks back in line with
 * the text. Sending writes the message to the spool folder and starts a separate program there,
 * with m_runner and a timer tracking it until the button can be released. montaTela has to run
 * before montaComandos, which fills the widgets it made. Editor_Mail hands out one shared
 * instance, created on demand.
 */
#include "compose/editor/editor_mail.h"
#include "data/grid/entrada_suspensa.h"

#include "compose/editor/bordas.h"
#include "compose/editor/campos.h"
#include "compose/editor/documento.h"
#include "compose/editor/descadastro_envio.h"
#include "compose/editor/fonte_avancada.h"
#include "compose/editor/fontes.h"
#include "compose/editor/fundo.h"
#include "compose/editor/marcadores.h"
#include "compose/editor/paragrafo.h"
#include "compose/editor/enderecos.h"
#include "compose/spool.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "shell/messages.h"
#include "shell/util.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace compose {

namespace {

// This class and title pair identifies the log window of the sending program. envia looks for it
// twice: before a send, to refuse starting another one, and on a timer after the start, as the
// sign that the program has come up.
const QString ClasseLog = QStringLiteral("TFLog_Email");
const QString TituloLog = QStringLiteral("Log");

// Stays empty until setProgramFolder is called; Editor_Mail then uses the station's data folder
// instead.
QString g_programFolder;
// A QPointer turns null when the dialog is destroyed, so Editor_Mail builds a new window instead
// of returning a dangling pointer.
QPointer<TFEditor_Mail> g_editor;

// True when the focus has gone on from the box to another control (not into its own list).
bool foiAdiante(QComboBox* caixa) {
    // No focus widget at all counts as not having moved on, so the callers bring the focus back to
    // the text. The drop-down list is tested separately because it opens in a window of its own,
    // and isAncestorOf does not look across windows.
    QWidget* f = QApplication::focusWidget();
    return f && f != caixa && !caixa->isAncestorOf(f) && !caixa->view()->isAncestorOf(f) && f != caixa->view();
}

} // namespace

// ---- The document area ---------------------------------------------------------------------------

EdTexto::EdTexto(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("edtexto"));
    setAccessibleName(QStringLiteral("Texto do e-mail"));
    setStatusTip(QStringLiteral("Ctrl+clique em um link o abre."));
    setAcceptRichText(true);
    // edtextoCurTextStyleChanged falls back to this default size when the text under the cursor
    // has no point size.
    document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
}

// Inserts a picture at the cursor as a document resource. Each one gets a fresh name from the
// counter (figura:1, figura:2 and so on), so a later picture does not replace an earlier one. A
// null image is dropped before the counter moves.
void EdTexto::insereFigura(const QImage& image) {
    if (image.isNull()) return;
    const QString name = QStringLiteral("figura:%1").arg(++m_figuras);
    // The resource has to be registered under the very name the image format carries. Otherwise
    // the document would ask loadResource for it, and a name with the scheme figura is neither
    // local nor relative, so it would come back empty.
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // A large picture is shown narrower; the picture itself is kept whole.
    if (image.width() > 640) {
        // Only the shown size changes, in proportion: a 1280 x 960 picture is displayed at 640 x
        // 480. Working in double keeps the fraction, so 1000 x 333 gives a height of 213.12.
        f.setWidth(640);
        f.setHeight(double(image.height()) * 640 / image.width());
    }
    textCursor().insertImage(f);
}

// Turns an address typed just before the cursor into a link, and returns true only if it did. It
// declines when there is a selection, when linkBefore finds no address, or when the text is a link
// already.
bool EdTexto::criaLinkAntesDoCursor() {
    QTextCursor c = textCursor();
    if (c.hasSelection()) return false;
    const QTextBlock block = c.block();
    // linkBefore works on the text of one block, so the cursor position is made relative to it and
    // the block's start is added back afterwards. With a block starting at 40 and the cursor at
    // 55, pos is 15; an address of 11 characters found at inicio 4 selects 44 to 55.
    const int pos = c.position() - block.position();
    int inicio = 0;
    const QString endereco = linkBefore(block.text(), pos, &inicio);
    if (endereco.isEmpty()) return false;
    QTextCursor sel(document());
    sel.setPosition(block.position() + inicio);
    sel.setPosition(block.position() + inicio + int(endereco.size()), QTextCursor::KeepAnchor);
    // charFormat describes the character before the cursor's position, here the last one of the
    // address. An existing link is left alone, so a target that differs from its visible text is
    // not overwritten.
    if (sel.charFormat().isAnchor()) return false;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(linkTarget(endereco));
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    // Merging touches just the properties set above; font, size and weight of the typed address
    // stay as they were.
    sel.mergeCharFormat(link);
    // What is typed next is plain text again.
    QTextCharFormat simples = currentCharFormat();
    // The cursor stands right behind the link and would pass its format on. setAnchor(false) alone
    // leaves the target in the format, which is why the href property is removed as well.
    simples.setAnchor(false);
    simples.clearProperty(QTextFormat::AnchorHref);
    simples.setFontUnderline(false);
    simples.clearForeground();
    setCurrentCharFormat(simples);
    return true;
}

// The link is made before the key is handled, while the cursor still touches the end of the
// address. After the base class has run, a space, a tab or a new paragraph would stand in between.
// The key itself is typed whether or not a link was made.
void EdTexto::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
        criaLinkAntesDoCursor();
    QTextEdit::keyPressEvent(e);
}

// The base class goes first so that it can finish its own selection handling. A Ctrl+left click on
// a target accepted by isOpenableLink then emits linkAberto, which montaTela connects to
// platform::shellOpen; other releases end here.
void EdTexto::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !(e->modifiers() & Qt::ControlModifier)) return;
    const QString alvo = anchorAt(e->position().toPoint());
    if (!alvo.isEmpty() && isOpenableLink(alvo)) emit linkAberto(alvo);
}

// Has to accept the same kinds of data that insertFromMimeData handles. QTextEdit asks here first,
// and a kind refused here would not reach the insertion on paste or drop.
bool EdTexto::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void EdTexto::insertFromMimeData(const QMimeData* source) {
    // An image takes precedence over the other formats: data that carries both a picture and HTML
    // is inserted as the picture.
    if (source->hasImage()) {
        insereFigura(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    // When HTML comes along with the URLs, the base class inserts the HTML, which keeps the text
    // and formatting around the links. Bare URLs go one by one to insereSolto.
    if (source->hasUrls() && !source->hasHtml()) {
        for (const QUrl& u : source->urls())
            insereSolto(u);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

// Supplies the pictures the document asks for by name. Embedded data URLs are decoded here; one
// that cannot be decoded falls to the next test, where it is neither local nor relative, and
// yields an empty result. Local files and relative names go on to the base class.
QVariant EdTexto::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
        const QImage img = imageFromDataUrl(name.toString());
        if (!img.isNull()) return img;
    }
    // Nothing is fetched from outside the document (a mail should not reach out when opened).
    if (type == QTextDocument::ImageResource && !name.isLocalFile() && !name.isRelative()) return {};
    return QTextEdit::loadResource(type, name);
}

// ---- The window ----------------------------------------------------------------------------------

TFEditor_Mail::TFEditor_Mail(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("TFEditor_Mail"));
    setWindowTitle(QStringLiteral("Editor de E-mails"));
    // This order matters: montaComandos looks up the toolbars and uses the menu bar, the font
    // boxes and edtexto, which montaTela creates.
    montaTela();
    montaComandos();
    resize(737, 467);

    // A failed extraction of the sending program is reported, but the window still opens so that
    // mail can be written. envia checks for its program again before starting it.
    m_spool = spool::spoolFolder(m_programFolder);
    QString erro;
    if (!spool::Extrai_Executavel_envio_email(m_programFolder, &erro))
        FUtil()->Avisa_Se(true, erro, nullptr, shell::Erro);
}

TFEditor_Mail::~TFEditor_Mail() = default;

// Creates the widgets and lays them out; the order in which they are added to raiz is their order
// from top to bottom. The dialog is their parent and so owns them. The commands in the menus and
// bars come later, from montaComandos.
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
    // Without a completer the typed name is not swapped for a suggestion, and NoInsert keeps it
    // out of the list. Checking the name is left to cmbFontClick.
    cmbFont->setCompleter(nullptr);
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize = new QComboBox(this);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setAccessibleName(QStringLiteral("Tamanho da fonte"));
    cmbFontSize->setEditable(true);
    cmbFontSize->setCompleter(nullptr);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMinimumContentsLength(3);
    // The filter sits on the inner line edits because they receive the typing. eventFilter uses it
    // to apply a value on Enter or when the focus leaves. The cast gives both list elements the
    // same type, which the braces need.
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
        // In a dialog, Enter presses an auto-default button. Switching that off keeps Enter in the
        // subject line from sending the mail or opening a dialog.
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

    // The stretch of 1 gives the text area the spare height when the window grows.
    raiz->addWidget(edtexto, 1);

    auto* lbAnexos = new QLabel(QStringLiteral("   Anexos:"), this);
    lbAnexos->setStyleSheet(QStringLiteral("background: palette(mid); color: palette(bright-text);"));
    LsAnexos = new QListWidget(this);
    LsAnexos->setObjectName(QStringLiteral("LsAnexos"));
    LsAnexos->setAccessibleName(QStringLiteral("Anexos"));
    LsAnexos->setFixedHeight(83);
    LsAnexos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter catch the Delete key for this list.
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
    // activated is emitted for a choice made by the user, not for changes made by code, so
    // refilling the boxes does not format the text.
    connect(cmbFont, &QComboBox::activated, this, &TFEditor_Mail::cmbFontClick);
    connect(cmbFontSize, &QComboBox::activated, this, &TFEditor_Mail::cmbFontSizeClick);
    connect(edtexto, &QTextEdit::currentCharFormatChanged, this, &TFEditor_Mail::edtextoCurTextStyleChanged);
    connect(edtexto, &EdTexto::linkAberto, this, [](const QString& alvo) { platform::shellOpen(alvo); });
    // No format change has been signalled yet, so the boxes are filled once by hand.
    edtextoCurTextStyleChanged();
}

// Creates one action for each command and places it in the menus, the bars and the context menu.
// Sharing the action keeps its enabled state, check mark and shortcut the same wherever it
// appears.
void TFEditor_Mail::montaComandos() {
    // The bars are found as direct children and used by position: 0 for files and editing, 1 for
    // font, 2 for paragraph. This relies on montaTela creating exactly these in this order;
    // another QToolBar made earlier as a direct child would shift the indexes.
    const QList<QToolBar*> bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Makes an action and also adds it to the dialog, so that its shortcut works without the
    // action being in a bar. The short text is what a bar button shows when the icon theme has no
    // matching icon.
    auto acao = [this](const QString& texto, const QString& dica, auto fn, const QKeySequence& atalho = {},
                       const char* icone = nullptr, const QString& curto = {}) {
        auto* a = new QAction(texto, this);
        a->setStatusTip(dica);
        a->setToolTip(dica);
        if (!atalho.isEmpty()) a->setShortcut(atalho);
        if (icone) a->setIcon(QIcon::fromTheme(QString::fromLatin1(icone)));
        if (!curto.isEmpty()) a->setIconText(curto);
        connect(a, &QAction::triggered, this, fn);
        addAction(a);
        return a;
    };
    auto marcavel = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };
    // Wraps a toggle as a command. muda receives an empty format to fill and the current format to
    // read, so the result holds just the property being toggled and aplicaFormato leaves the
    // others alone. The wrapper reads the state at each trigger, not when the menu is built.
    auto formato = [this](auto muda) {
        return [this, muda] {
            QTextCharFormat f;
            muda(f, edtexto->currentCharFormat());
            aplicaFormato(f);
        };
    };

    // File
    QAction* aNovo = acao(
        QStringLiteral("&Novo"), QStringLiteral("Novo documento."), [this] { novo(); }, QKeySequence::New,
        "document-new", QStringLiteral("Novo"));
    aNovo->setObjectName(QStringLiteral("AcNovo"));
    QAction* aAbrir = acao(
        QStringLiteral("&Abrir..."), QStringLiteral("Abrir um documento."), [this] { abrir(); },
        QKeySequence::Open, "document-open", QStringLiteral("Abrir"));
    QAction* aSalvar = acao(
        QStringLiteral("&Salvar"), QStringLiteral("Salvar o documento."), [this] { salvar(); },
        QKeySequence::Save, "document-save", QStringLiteral("Salvar"));
    QAction* aSalvarComo =
        acao(QStringLiteral("Salvar &como..."), QStringLiteral("Salvar o documento com outro nome."),
             [this] { salvarComo(); });
    QAction* mitExit =
        acao(QStringLiteral("Sai&r"), QStringLiteral("Fechar o editor."), [this] { mitExitClick(); });
    mitExit->setObjectName(QStringLiteral("mitExit"));

    // Edit
    QAction* aDesfazer = acao(
        QStringLiteral("&Desfazer"), QStringLiteral("Desfazer a última alteração."),
        [this] { edtexto->undo(); }, QKeySequence::Undo, "edit-undo", QStringLiteral("Desfazer"));
    QAction* aRefazer = acao(
        QStringLiteral("&Refazer"), QStringLiteral("Refazer a alteração desfeita."),
        [this] { edtexto->redo(); }, QKeySequence::Redo, "edit-redo", QStringLiteral("Refazer"));
    QAction* aRecortar = acao(
        QStringLiteral("Recor&tar"), QStringLiteral("Recortar a seleção."), [this] { edtexto->cut(); },
        QKeySequence::Cut, "edit-cut", QStringLiteral("Recortar"));
    QAction* aCopiar = acao(
        QStringLiteral("&Copiar"), QStringLiteral("Copiar a seleção."), [this] { edtexto->copy(); },
        QKeySequence::Copy, "edit-copy", QStringLiteral("Copiar"));
    QAction* aColar = acao(
        QStringLiteral("C&olar"), QStringLiteral("Colar da área de transferência."),
        [this] { edtexto->paste(); }, QKeySequence::Paste, "edit-paste", QStringLiteral("Colar"));
    QAction* aLocalizar = acao(
        QStringLiteral("&Localizar..."), QStringLiteral("Localizar um texto."), [this] { localizar(); },
        QKeySequence::Find, "edit-find", QStringLiteral("Localizar"));
    QAction* aProxima = acao(
        QStringLiteral("Localizar &próxima"), QStringLiteral("Localizar o mesmo texto outra vez."),
        [this] { localizarProxima(); }, QKeySequence::FindNext);
    QAction* aSubstituir = acao(
        QStringLiteral("&Substituir..."), QStringLiteral("Substituir um texto por outro."),
        [this] { substituir(); }, QKeySequence(Qt::CTRL | Qt::Key_H), "edit-find-replace",
        QStringLiteral("Substituir"));
    QAction* aTudo = acao(
        QStringLiteral("Selecionar &tudo"), QStringLiteral("Selecionar o documento inteiro."),
        [this] { edtexto->selectAll(); }, QKeySequence::SelectAll);
    // Actions of the window take their shortcuts from the editor while it has the focus.
    for (QAction* a : {aDesfazer, aRefazer, aRecortar, aCopiar, aColar, aTudo})
        a->setShortcutContext(Qt::WidgetShortcut);
    // These signals report changes only, so the two actions are switched off by hand below to
    // match a document that has no history yet.
    connect(edtexto, &QTextEdit::undoAvailable, aDesfazer, &QAction::setEnabled);
    connect(edtexto, &QTextEdit::redoAvailable, aRefazer, &QAction::setEnabled);
    aDesfazer->setEnabled(false);
    aRefazer->setEnabled(false);

    // Font
    QAction* aFontes = acao(QStringLiteral("&Fontes (Standard)…"), QStringLiteral("Fonte, estilo e tamanho da seleção."),
                            [this] { Fontes(edtexto, this); });
    aFontes->setObjectName(QStringLiteral("AcFontes"));
    QAction* aFonte = acao(QStringLiteral("Fo&nte (Advanced)…"),
                           QStringLiteral("Fonte, cor, sublinhado, tachado, posição e espaçamento da seleção."),
                           [this] { Fonte(edtexto, this); });
    aFonte->setObjectName(QStringLiteral("AcFonte"));
    QAction* aNegrito =
        marcavel(acao(QStringLiteral("&Negrito"), QStringLiteral("Negrito."),
                      formato([](QTextCharFormat& f, const QTextCharFormat& c) {
                          // Weights above Normal count as bold, so semi-bold text goes back to
                          // Normal on the first click. atualizaMarcas uses the same test for the
                          // check mark.
                          f.setFontWeight(c.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
                      }),
                      QKeySequence::Bold, "format-text-bold", QStringLiteral("N")));
    aNegrito->setObjectName(QStringLiteral("AcNegrito"));
    QAction* aItalico = marcavel(
        acao(QStringLiteral("&Itálico"), QStringLiteral("Itálico."),
             formato([](QTextCharFormat& f, const QTextCharFormat& c) { f.setFontItalic(!c.fontItalic()); }),
             QKeySequence::Italic, "format-text-italic", QStringLiteral("I")));
    QAction* aSublinhado = marcavel(acao(
        QStringLiteral("&Sublinhado"), QStringLiteral("Sublinhado."),
        formato([](QTextCharFormat& f, const QTextCharFormat& c) { f.setFontUnderline(!c.fontUnderline()); }),
        QKeySequence::Underline, "format-text-underline", QStringLiteral("S")));
    QAction* aTachado = marcavel(acao(
        QStringLiteral("&Tachado"), QStringLiteral("Tachado."),
        formato([](QTextCharFormat& f, const QTextCharFormat& c) { f.setFontStrikeOut(!c.fontStrikeOut()); }),
        {}, "format-text-strikethrough", QStringLiteral("T")));
    QAction* aMaiusculas = marcavel(
        acao(QStringLiteral("Todas &maiúsculas"), QStringLiteral("Todas as letras maiúsculas."),
             formato([](QTextCharFormat& f, const QTextCharFormat& c) {
                 f.setFontCapitalization(c.fontCapitalization() == QFont::AllUppercase ? QFont::MixedCase
                                                                                       : QFont::AllUppercase);
             })));
    QAction* aSobrelinha = marcavel(acao(
        QStringLiteral("S&obrelinha"), QStringLiteral("Linha sobre o texto."),
        formato([](QTextCharFormat& f, const QTextCharFormat& c) { f.setFontOverline(!c.fontOverline()); })));
    // With false as the second argument mudaTamanho steps to the neighbouring standard size; the
    // two commands further down pass true and move by exactly one point.
    QAction* aDiminuir = acao(
        QStringLiteral("&Diminuir"), QStringLiteral("Diminuir o tamanho da fonte."),
        [this] { mudaTamanho(-1, false); }, {}, nullptr, QStringLiteral("A-"));
    QAction* aAumentar = acao(
        QStringLiteral("&Aumentar"), QStringLiteral("Aumentar o tamanho da fonte."),
        [this] { mudaTamanho(+1, false); }, {}, nullptr, QStringLiteral("A+"));
    QAction* aDiminuir1 = acao(
        QStringLiteral("Diminuir &1 ponto"), QStringLiteral("Diminuir a fonte em 1 ponto."),
        [this] { mudaTamanho(-1, true); }, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    QAction* aAumentar1 = acao(
        QStringLiteral("Aumentar 1 &ponto"), QStringLiteral("Aumentar a fonte em 1 ponto."),
        [this] { mudaTamanho(+1, true); }, QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    QAction* aCorTexto = acao(
        QStringLiteral("&Cor do texto..."), QStringLiteral("Cor do texto."), [this] { escolheCor(0); }, {},
        "format-text-color", QStringLiteral("Cor"));
    aCorTexto->setObjectName(QStringLiteral("AcCorTexto"));
    QAction* aFundoTexto = acao(QStringLiteral("Cor de &fundo do texto..."),
                                QStringLiteral("Cor de fundo do texto."), [this] { escolheCor(1); });

    // Paragraph
    QAction* aEsquerda = marcavel(acao(
        QStringLiteral("Alinhar à &esquerda"), QStringLiteral("Alinhar à esquerda."),
        [this] { alinha(Qt::AlignLeft | Qt::AlignAbsolute); }, {}, "format-justify-left",
        QStringLiteral("Esq")));
    QAction* aCentro = marcavel(acao(
        QStringLiteral("&Centralizar"), QStringLiteral("Centralizar."), [this] { alinha(Qt::AlignHCenter); },
        {}, "format-justify-center", QStringLiteral("Centro")));
    // AlignAbsolute keeps right meaning the right-hand side. Without it Qt mirrors left and right
    // in right-to-left paragraphs.
    QAction* aDireita = marcavel(acao(
        QStringLiteral("Alinhar à &direita"), QStringLiteral("Alinhar à direita."),
        [this] { alinha(Qt::AlignRight | Qt::AlignAbsolute); }, {}, "format-justify-right",
        QStringLiteral("Dir")));
    QAction* aJustificar = marcavel(acao(
        QStringLiteral("&Justificar"), QStringLiteral("Justificar."), [this] { alinha(Qt::AlignJustify); },
        {}, "format-justify-fill", QStringLiteral("Just")));
    QAction* aMarcadores = acao(
        QStringLiteral("&Marcadores"), QStringLiteral("Lista com marcadores."),
        [this] { lista(QTextListFormat::ListDisc); }, {}, "format-list-unordered", QStringLiteral("•"));
    QAction* aNumeracao = acao(
        QStringLiteral("&Numeração"), QStringLiteral("Lista numerada."),
        [this] { lista(QTextListFormat::ListDecimal); }, {}, "format-list-ordered", QStringLiteral("1."));
    QAction* aMenosRecuo = acao(
        QStringLiteral("Di&minuir recuo"), QStringLiteral("Diminuir o recuo."), [this] { recua(-1); }, {},
        "format-indent-less", QStringLiteral("<<"));
    QAction* aMaisRecuo = acao(
        QStringLiteral("&Aumentar recuo"), QStringLiteral("Aumentar o recuo."), [this] { recua(+1); }, {},
        "format-indent-more", QStringLiteral(">>"));
    QAction* aSimples =
        acao(QStringLiteral("Espaçamento &simples"), QStringLiteral("Espaçamento simples entre linhas."),
             [this] { espacamento(100); });
    QAction* aUmEMeio = acao(QStringLiteral("Espaçamento &1,5"), QStringLiteral("Espaçamento de 1,5 linha."),
                             [this] { espacamento(150); });
    QAction* aDuplo = acao(QStringLiteral("Espaçamento &duplo"),
                           QStringLiteral("Espaçamento duplo entre linhas."), [this] { espacamento(200); });
    QAction* aParagrafo = acao(QStringLiteral("Pará&grafo…"), QStringLiteral("Alinhamento, recuos e espaçamento."),
                               [this] { Paragrafo(edtexto, this); });
    aParagrafo->setObjectName(QStringLiteral("AcParagrafo"));
    QAction* aBordas = acao(QStringLiteral("&Bordas…"), QStringLiteral("Bordas e sombreamento dos parágrafos."),
                            [this] { Bordas(edtexto, this); });
    aBordas->setObjectName(QStringLiteral("AcBordas"));
    QAction* aMarcadoresNumeracao =
        acao(QStringLiteral("Marcadores e n&umeração…"), QStringLiteral("Estilo, início e recuo da lista."),
             [this] { Marcadores(edtexto, this); });
    aMarcadoresNumeracao->setObjectName(QStringLiteral("AcMarcadores"));
    QAction* aFundoParagrafo = acao(QStringLiteral("Cor de &fundo do parágrafo..."),
                                    QStringLiteral("Cor de fundo do parágrafo."), [this] { escolheCor(2); });

    // Format, Insert
    QAction* aFundoDialogo = acao(QStringLiteral("F&undo…"), QStringLiteral("Fundo do documento."),
                                  [this] { Fundo(edtexto, this); });
    aFundoDialogo->setObjectName(QStringLiteral("AcFundo"));
    QAction* aFundo = acao(QStringLiteral("Cor de &fundo..."), QStringLiteral("Cor de fundo do documento."),
                           [this] { escolheCor(3); });
    QAction* aArquivo =
        acao(QStringLiteral("&Arquivo..."), QStringLiteral("Inserir o conteúdo de um arquivo."),
             [this] { insereArquivo(); });
    QAction* aFigura = acao(
        QStringLiteral("&Figura..."), QStringLiteral("Inserir uma figura."),
        [this] { insereFiguraDeArquivo(); }, {}, "insert-image", QStringLiteral("Figura"));
    QAction* aLinha =
        acao(QStringLiteral("&Linha horizontal"), QStringLiteral("Inserir uma linha horizontal."),
             [this] { edtexto->textCursor().insertHtml(QStringLiteral("<hr />")); });
    QAction* aLink = acao(
        QStringLiteral("&Hiperlink..."), QStringLiteral("Inserir um hiperlink."),
        [this] { insereHyperlink(); }, QKeySequence(Qt::CTRL | Qt::Key_K), "insert-link",
        QStringLiteral("Link"));
    QAction* aSimbolo = acao(
        QStringLiteral("&Símbolo..."), QStringLiteral("Inserir um símbolo."), [this] { insereSimbolo(); }, {},
        nullptr, QStringLiteral("Ω"));
    QAction* aEspeciais = marcavel(acao(
        QStringLiteral("Mostrar caracteres &especiais"),
        QStringLiteral("Mostrar espaços, tabulações e fins de parágrafo."),
        [this] {
            // XOR flips both display flags together and keeps the other flags of the option. The
            // option is a copy, so it has to be set on the document again to take effect.
            QTextOption o = edtexto->document()->defaultTextOption();
            o.setFlags(o.flags() ^
                       (QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators));
            edtexto->document()->setDefaultTextOption(o);
        },
        {}, "format-text-direction-ltr", QStringLiteral("¶")));

    QMenu* mArquivo = MenuBar->addMenu(QStringLiteral("&Arquivo"));
    mArquivo->addActions({aNovo, aAbrir, aSalvar, aSalvarComo});
    mArquivo->addSeparator();
    mArquivo->addAction(mitExit);
    QMenu* mEditar = MenuBar->addMenu(QStringLiteral("&Editar"));
    mEditar->addActions({aDesfazer, aRefazer});
    mEditar->addSeparator();
    mEditar->addActions({aRecortar, aCopiar, aColar});
    mEditar->addSeparator();
    mEditar->addActions({aLocalizar, aProxima, aSubstituir});
    mEditar->addSeparator();
    mEditar->addAction(aTudo);
    QMenu* mFonte = MenuBar->addMenu(QStringLiteral("&Fonte"));
    mFonte->addActions({aFontes, aFonte});
    QMenu* mEstilo = mFonte->addMenu(QStringLiteral("&Estilo"));
    mEstilo->addActions({aNegrito, aItalico, aSublinhado, aTachado, aMaiusculas, aSobrelinha});
    QMenu* mTamanho = mFonte->addMenu(QStringLiteral("&Tamanho"));
    mTamanho->addActions({aDiminuir, aAumentar, aDiminuir1, aAumentar1});
    mFonte->addActions({aCorTexto, aFundoTexto});
    QMenu* mParagrafo = MenuBar->addMenu(QStringLiteral("&Parágrafo"));
    mParagrafo->addActions({aParagrafo, aBordas});
    mParagrafo->addSeparator();
    mParagrafo->addActions({aEsquerda, aCentro, aDireita, aJustificar});
    mParagrafo->addSeparator();
    mParagrafo->addActions({aMarcadoresNumeracao, aMarcadores, aNumeracao, aMenosRecuo, aMaisRecuo});
    mParagrafo->addSeparator();
    mParagrafo->addActions({aSimples, aUmEMeio, aDuplo, aFundoParagrafo});
    QMenu* mFormatar = MenuBar->addMenu(QStringLiteral("F&ormatar"));
    mFormatar->addActions({aFundoDialogo, aFundo});
    mFormatar->addAction(aEspeciais);
    QMenu* mInserir = MenuBar->addMenu(QStringLiteral("&Inserir"));
    mInserir->addActions({aArquivo, aFigura, aLinha, aLink, aSimbolo});
    // The returned menu is kept because the context menu below offers it too.
    QMenu* mCampos = instalaCampos(*this, mInserir);

    bars.value(0)->addActions({aNovo, aAbrir, aSalvar});
    bars.value(0)->addSeparator();
    bars.value(0)->addActions({aLocalizar, aSubstituir});
    bars.value(0)->addSeparator();
    bars.value(0)->addActions({aRecortar, aCopiar, aColar, aDesfazer, aRefazer});
    bars.value(0)->addSeparator();
    bars.value(0)->addActions({aFigura, aLink, aEspeciais});
    bars.value(1)->addWidget(cmbFont);
    bars.value(1)->addWidget(cmbFontSize);
    bars.value(1)->addSeparator();
    bars.value(1)->addActions({aNegrito, aItalico, aSublinhado, aTachado});
    bars.value(1)->addSeparator();
    bars.value(1)->addActions({aAumentar1, aDiminuir1, aCorTexto});
    bars.value(2)->addActions({aEsquerda, aCentro, aDireita, aJustificar});
    bars.value(2)->addSeparator();
    bars.value(2)->addActions({aMarcadores, aNumeracao, aMenosRecuo, aMaisRecuo});
    // The toolbar creates the button for the action by itself. It gets this name so that
    // escolheCor can find it and hold it down while the colour picker is open.
    if (QWidget* b = bars.value(1)->widgetForAction(aCorTexto))
        b->setObjectName(QStringLiteral("ToolButton36"));

    // The bar and menu marks follow the text under the cursor.
    auto atualizaMarcas = [=, this] {
        // setChecked does not emit triggered, the signal the commands are connected to, so
        // updating the marks cannot format the text again. It also corrects the mark that a
        // checkable action flips by itself when clicked.
        const QTextCharFormat f = edtexto->currentCharFormat();
        aNegrito->setChecked(f.fontWeight() > QFont::Normal);
        aItalico->setChecked(f.fontItalic());
        aSublinhado->setChecked(f.fontUnderline());
        aTachado->setChecked(f.fontStrikeOut());
        aMaiusculas->setChecked(f.fontCapitalization() == QFont::AllUppercase);
        aSobrelinha->setChecked(f.fontOverline());
        const Qt::Alignment a = edtexto->alignment();
        aEsquerda->setChecked(a & Qt::AlignLeft);
        aCentro->setChecked(a & Qt::AlignHCenter);
        aDireita->setChecked(a & Qt::AlignRight);
        aJustificar->setChecked(a & Qt::AlignJustify);
    };
    // Both signals are needed. Moving to a paragraph with the same font but another alignment
    // changes no character format, and only the cursor signal then updates the alignment marks.
    connect(edtexto, &QTextEdit::currentCharFormatChanged, this, atualizaMarcas);
    connect(edtexto, &QTextEdit::cursorPositionChanged, this, atualizaMarcas);
    atualizaMarcas();

    // The editor's context menu offers the same commands.
    edtexto->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew for each request and exec blocks until it closes, so it can live on
    // the stack. addMenu does not take ownership of the shared submenus, which therefore outlive
    // it. The point comes in viewport coordinates, hence the mapping through the viewport.
    connect(edtexto, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        QMenu m(this);
        m.addActions({aRecortar, aCopiar, aColar});
        m.addSeparator();
        m.addActions({aTudo, aLink});
        m.addMenu(mCampos);
        m.addSeparator();
        m.addMenu(mEstilo);
        m.addMenu(mParagrafo);
        m.exec(edtexto->viewport()->mapToGlobal(p));
    });
}

bool TFEditor_Mail::event(QEvent* e) {
    // Status tips of child widgets and actions travel up as events, and a QDialog, unlike a
    // QMainWindow, does not show them itself. An empty tip clears the bar.
    if (e->type() == QEvent::StatusTip) {
        StatusBar->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

void TFEditor_Mail::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // Moves that happen before the window is shown, such as its first placement, are not reported.
    if (isVisible()) FUtil()->OnMove(this);
}

// Watches three objects: the line edits of the two font boxes, for Enter and loss of focus, and
// the attachment list, for Delete. Returning true swallows the event; what is not handled goes on
// to the base class.
bool TFEditor_Mail::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut && (o == cmbFont->lineEdit() || o == cmbFontSize->lineEdit())) {
        // A name or size typed and left applies as Enter does, and the focus goes where it went.
        auto* caixa = static_cast<QLineEdit*>(o);
        // Opening a popup, such as the box's own list, is not leaving the box. isModified is set
        // by typing and not by setEditText, so tabbing through an untouched box applies nothing.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && caixa->isModified()) {
            // Cleared before applying, because the handler may move the focus and the same entry
            // must not be applied a second time.
            caixa->setModified(false);
            o == cmbFont->lineEdit() ? cmbFontClick() : cmbFontSizeClick();
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (o == LsAnexos && k->key() == Qt::Key_Delete) {
            // Deleting the item takes it out of the list; the file on disk is not touched. The
            // current item may be unselected, in which case nothing is removed, but the key is
            // still swallowed.
            if (QListWidgetItem* it = LsAnexos->currentItem(); it && it->isSelected()) delete it;
            return true;
        }
        // Enter in a font box applies it and goes no further (the dialog would take it).
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (o == cmbFont->lineEdit() || o == cmbFontSize->lineEdit())) {
            // The handlers below may send the focus to the text. With the flag cleared, the
            // resulting FocusOut does not apply the value again.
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

// ---- Sending -------------------------------------------------------------------------------------

void TFEditor_Mail::envia(bool teste) {
    // Runs one send from check to process start. The message is prepared, reduced by deixaDeFora,
    // written to the spool by Salvar_Email, and then the program in the spool folder is started. A
    // test run skips the refusals and deixaDeFora and passes an extra argument. A disabled button
    // means a send is already under way, so the call ends silently.
    if (m_runner || !SendButton->isEnabled()) return;
    // Avisa_Se shows its message when the first argument holds and hands that result back, so one
    // call both warns and decides. An open log window blocks a new send even if the earlier one
    // has already ended.
    if (FUtil()->Avisa_Se(
            platform::windowExists(ClasseLog, TituloLog),
            QStringLiteral("Você deve esperar terminar o envio de e-mail antes de começar outro.\r"
                           "Caso já tenha finalizado, feche a tela de log."),
            nullptr, shell::Informacao))
        return;
    // From here until the runner answers or ends, a second click cannot start another one.
    SendButton->setEnabled(false);

    // Refusals of the last run first, so that this send leaves them out already.
    if (!teste) ofereceRecusas(m_spool, this);
    Preparo preparo;
    QString erro;
    // The button is disabled by now, so each refusal from here to the process start has to call
    // liberaEnvio before returning. Otherwise the editor could not send again.
    if (!preparaEnvio(*this, teste, &preparo, &erro)) {
        FUtil()->Avisa_Se(true, erro, nullptr, shell::Informacao);
        liberaEnvio();
        return;
    }
    // Filled by deixaDeFora and used later by resumo for the status line. deixaDeFora gets the
    // prepared message by pointer and so works on the one written below; a false result ends the
    // send.
    Separacao separacao;
    if (!teste && !deixaDeFora(&preparo.mensagem, &separacao, this)) {
        liberaEnvio();
        return;
    }
    const spool::Mensagem& m = preparo.mensagem;
    DocumentoEmail documento(*preparo.documento);
    // Declared outside the inner block because the block limits how long input stays suspended.
    // Input has to be back before the error message below, which the user must be able to close.
    bool gravado = false;
    {
        // A long list is written with the window painting (Mensagem::aoAndar), without input.
        EntradaSuspensa suspensa;
        gravado = spool::Salvar_Email(m_spool, m, documento, &erro);
    }
    if (!gravado) {
        FUtil()->Avisa_Se(true,
                          QStringLiteral("Não foi possível gravar o e-mail na pasta de envio %1.\r%2")
                              .arg(QDir::toNativeSeparators(m_spool), erro),
                          nullptr, shell::Erro);
        liberaEnvio();
        return;
    }

    // Folder and program name are joined without adding a separator, so the separator has to be
    // part of one of them. This check comes after the write, so when the program is not found the
    // message has already been saved to the spool.
    const QString programa = m_spool + spool::ProgramaLog;
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable()) {
        FUtil()->Avisa_Se(
            true,
            QStringLiteral("Não foi possível iniciar o envio: o programa %1 não foi encontrado.")
                .arg(QDir::toNativeSeparators(programa)),
            nullptr, shell::Erro);
        liberaEnvio();
        return;
    }
    if (teste)
        StatusBar->showMessage(QStringLiteral("Teste enviado para %1.").arg(m.destinatarios.value(0)));
    else
        StatusBar->showMessage(QStringLiteral("Envio iniciado: ") + resumo(separacao));
    // The dialog owns the process object. m_runner marks it as the current send; the handlers
    // below compare against it to tell the current process from an earlier one.
    auto* p = new QProcess(this);
    m_runner = p;
    p->setProgram(programa);
    p->setArguments(teste ? QStringList{QStringLiteral("open"), QStringLiteral("teste")}
                          : QStringList{QStringLiteral("open")});
    p->setWorkingDirectory(m_spool);
    // The output is not read here, so it goes to the null device instead of piling up in the
    // buffers of QProcess.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    // The timer may have released this process long ago, and a newer send may be running. Only the
    // current one may therefore free the button. Refusals are offered in either case, since they
    // come from the finished run. deleteLater is needed because the object is still emitting this
    // signal.
    connect(p, &QProcess::finished, this, [this, p] {
        if (m_runner == p) liberaEnvio();
        p->deleteLater();
        ofereceRecusas(m_spool, this);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, programa](QProcess::ProcessError e) {
        // QProcess emits no finished signal when the program fails to start, so the cleanup for
        // that case is done here. After a crash finished does follow, and the handler above takes
        // care of it.
        if (e != QProcess::FailedToStart || m_runner != p) return;
        liberaEnvio();
        p->deleteLater();
        FUtil()->Avisa_Se(true,
                          QStringLiteral("Não foi possível iniciar o envio (%1): %2")
                              .arg(QDir::toNativeSeparators(programa), p->errorString()),
                          nullptr, shell::Erro);
    });
    // The timer is created at the first send and reused. Once the log window is up the button is
    // released although the program may still be running; from then on the window test at the top
    // of envia holds back a second send.
    if (!m_esperaRunner) {
        m_esperaRunner = new QTimer(this);
        m_esperaRunner->setInterval(100);
        connect(m_esperaRunner, &QTimer::timeout, this, [this] {
            if (m_runner && platform::windowExists(ClasseLog, TituloLog)) liberaEnvio();
        });
    }
    // Started before the process, because start() may report a failure while it is still
    // executing. liberaEnvio then finds a running timer to stop; in the reverse order the timer
    // would be left running.
    m_esperaRunner->start();
    p->start();
}

void TFEditor_Mail::mostraDestinatarios() {
    StatusBar->showMessage(resumoDaLista(LsLista));
}

// Ends the waiting state. It is also called for refusals before the first start, when the timer
// does not exist yet. The process object is neither stopped nor deleted here; that belongs to the
// handlers set up in envia.
void TFEditor_Mail::liberaEnvio() {
    m_runner = nullptr;
    if (m_esperaRunner) m_esperaRunner->stop();
    SendButton->setEnabled(true);
}

// A detached process keeps running when the editor is destroyed, unlike the QProcess child used
// for sending.
void TFEditor_Mail::SetupButtonClick() {
    // The settings dialog runs on its own; the editor does not wait for it.
    QProcess::startDetached(m_spool + spool::ProgramaEmail, {QStringLiteral("config")}, m_spool);
}

void TFEditor_Mail::AttachButtonClick() {
    // Cancelling the dialog gives an empty list, which adds nothing.
    QFileDialog::Options o = QFileDialog::ReadOnly;
    adicionaAnexos(QFileDialog::getOpenFileNames(this, QStringLiteral("Anexar Arquivo"), QString(),
                                                 QStringLiteral("Todos os arquivos (*)"), nullptr, o));
}

// The item text is the path itself and LsAnexosDblClick reads it back from there. Making it
// absolute keeps it valid if the working folder changes. Repeated files are not filtered out.
void TFEditor_Mail::adicionaAnexos(const QStringList& files) {
    for (const QString& f : files)
        LsAnexos->addItem(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()));
}

void TFEditor_Mail::LsAnexosDblClick() {
    QListWidgetItem* it = LsAnexos->currentItem();
    // The list can keep a current item without a selection, so both are checked before opening.
    if (!it || !it->isSelected()) return;
    const QString path = it->text().trimmed();
    if (path.isEmpty()) return;
    platform::shellOpen(path);
}

// ---- Font boxes ----------------------------------------------------------------------------------

void TFEditor_Mail::aplicaFormato(const QTextCharFormat& f) {
    // The first merge covers the selection; mergeCurrentCharFormat also sets the format for what
    // is typed next, which matters when nothing is selected. Merging means that only the
    // properties present in f change.
    QTextCursor c = edtexto->textCursor();
    c.mergeCharFormat(f);
    edtexto->mergeCurrentCharFormat(f);
}

// Refills the size list for a family. One that reports no sizes, for example an unknown name, gets
// the standard sizes. clear() also empties the edit field, so its text is saved first and put
// back, even if it is not in the new list.
void TFEditor_Mail::preencheTamanhos(const QString& familia) {
    QList<int> tamanhos = QFontDatabase::pointSizes(familia);
    if (tamanhos.isEmpty()) tamanhos = QFontDatabase::standardSizes();
    const QString atual = cmbFontSize->currentText();
    cmbFontSize->clear();
    for (int t : tamanhos)
        cmbFontSize->addItem(QString::number(t));
    cmbFontSize->setEditText(atual);
}

// Carries the font under the cursor over to the two boxes, the opposite direction of cmbFontClick
// and cmbFontSizeClick. m_guarda makes those two return at once if they are called during the
// refill.
void TFEditor_Mail::edtextoCurTextStyleChanged() {
    m_guarda = true;
    const QFont f = edtexto->currentFont();
    cmbFont->setCurrentFont(f);
    preencheTamanhos(f.family());
    // pointSizeF is -1 for a font whose size is set in pixels, and the document's default then
    // stands in. The box shows whole points, so 10.5 appears as 11.
    const qreal pt = f.pointSizeF() > 0 ? f.pointSizeF() : edtexto->document()->defaultFont().pointSizeF();
    cmbFontSize->setEditText(QString::number(qRound(pt)));
    m_guarda = false;
}

// Applies the family named in the box. The size list is refilled first, even if the name turns out
// to be unknown.
void TFEditor_Mail::cmbFontClick() {
    if (m_guarda) return;
    const QString nome = cmbFont->currentText().trimmed();
    m_guarda = true;
    preencheTamanhos(nome);
    m_guarda = false;
    QString achado;
    // The comparison ignores case but the installed spelling is kept, so typing "arial" applies
    // "Arial". Without a match there is a beep and the text keeps its font.
    for (const QString& fam : QFontDatabase::families())
        if (fam.compare(nome, Qt::CaseInsensitive) == 0) achado = fam;
    if (achado.isEmpty()) {
        QApplication::beep();
    } else {
        QTextCharFormat f;
        f.setFontFamilies({achado});
        aplicaFormato(f);
    }
    // Returns to the text after Enter or a choice from the list, but does not pull the focus back
    // when the user has gone on to another control.
    if (!foiAdiante(cmbFont)) edtexto->setFocus();
}

// Only whole positive numbers are accepted: "12" is applied, while "10,5", "0" or an empty box
// just beeps and leaves the text as it is.
void TFEditor_Mail::cmbFontSizeClick() {
    if (m_guarda) return;
    bool ok = false;
    const int t = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || t <= 0) {
        QApplication::beep();
    } else {
        QTextCharFormat f;
        f.setFontPointSize(t);
        aplicaFormato(f);
    }
    if (!foiAdiante(cmbFontSize)) edtexto->setFocus();
}

// Works out one new size from the font at the cursor and applies it, so a selection of mixed sizes
// ends up uniform. With umPonto, 12 becomes 13 or 11; without it, the next standard size is taken,
// so in a list holding 12, 14 and 16, 12 grows to 14 and 13 shrinks to 12.
void TFEditor_Mail::mudaTamanho(int passo, bool umPonto) {
    const QFont f = edtexto->currentFont();
    const int atual = qRound(f.pointSizeF() > 0 ? f.pointSizeF() : 10);
    int novo = atual + passo;
    if (!umPonto) {
        const QList<int> padrao = QFontDatabase::standardSizes();
        // Starting from the current size means that nothing changes when no larger or smaller
        // standard size exists. The loops rely on the list being in ascending order, so the first
        // hit from either end is the nearest one.
        novo = atual;
        if (passo > 0) {
            for (int t : padrao)
                if (t > atual) {
                    novo = t;
                    break;
                }
        } else {
            for (auto it = padrao.rbegin(); it != padrao.rend(); ++it)
                if (*it < atual) {
                    novo = *it;
                    break;
                }
        }
    }
    // Reached from size 1 with one point less, which would give 0.
    if (novo < 1) return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(novo);
    aplicaFormato(fmt);
}

// qual selects both the title and the target: 0 text, 1 text background, 2 paragraph background, 3
// document background. It indexes titulos without a check, so callers must stay within 0 to 3.
void TFEditor_Mail::escolheCor(int qual) {
    static const char* titulos[] = {"Cor do texto", "Cor de fundo do texto", "Cor de fundo do parágrafo",
                                    "Cor de fundo"};
    QColor inicial = Qt::black;
    if (qual == 0) inicial = edtexto->textColor();
    // The button that asked for the colour stays pressed while the picker is open.
    auto* botao =
        qobject_cast<QToolButton*>(qual == 0 ? findChild<QWidget*>(QStringLiteral("ToolButton36")) : nullptr);
    if (botao) botao->setDown(true);
    const QColor c = QColorDialog::getColor(inicial, this, QString::fromUtf8(titulos[qual]));
    if (botao) botao->setDown(false);
    // An invalid colour means that the picker was cancelled.
    if (!c.isValid()) return;
    if (qual == 0 || qual == 1) {
        QTextCharFormat f;
        if (qual == 0)
            f.setForeground(c);
        else
            f.setBackground(c);
        aplicaFormato(f);
    } else if (qual == 2) {
        QTextBlockFormat b;
        b.setBackground(c);
        edtexto->textCursor().mergeBlockFormat(b);
    } else {
        // setFrameFormat replaces the whole format. Reading it first and changing only the
        // background keeps the margins and other settings of the root frame.
        QTextFrameFormat ff = edtexto->document()->rootFrame()->frameFormat();
        ff.setBackground(c);
        edtexto->document()->rootFrame()->setFrameFormat(ff);
    }
}

void TFEditor_Mail::alinha(Qt::Alignment a) {
    edtexto->setAlignment(a);
}

// Acts as a toggle for each style: the same style again takes the paragraph out of its list, while
// another style or no list creates a new one.
void TFEditor_Mail::lista(int estilo) {
    QTextCursor c = edtexto->textCursor();
    if (QTextList* l = c.currentList(); l && l->format().style() == QTextListFormat::Style(estilo)) {
        // The same command again ends the list for this paragraph.
        l->remove(c.block());
        QTextBlockFormat b = c.blockFormat();
        b.setIndent(0);
        c.setBlockFormat(b);
        return;
    }
    QTextListFormat f;
    f.setStyle(QTextListFormat::Style(estilo));
    // A new list sits one level deeper than its paragraph: indent 0 gives 1, and indent 2 gives 3.
    // qMax keeps the level at 1 or more.
    f.setIndent(qMax(1, c.blockFormat().indent() + 1));
    c.createList(f);
}

void TFEditor_Mail::recua(int passo) {
    QTextCursor c = edtexto->textCursor();
    QTextBlockFormat b = c.blockFormat();
    // The indent stops at 0, so reducing it at the margin has no effect.
    b.setIndent(qMax(0, b.indent() + passo));
    c.setBlockFormat(b);
}

// The value is a percentage of the normal line height, so 150 means one and a half lines. Merging
// leaves alignment, indent and background alone.
void TFEditor_Mail::espacamento(int percent) {
    QTextBlockFormat b;
    b.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    edtexto->textCursor().mergeBlockFormat(b);
}

// ---- Files ---------------------------------------------------------------------------------------

void TFEditor_Mail::novo() {
    // The question appears only if there are unsaved changes; declining it leaves the document and
    // its file name untouched.
    if (edtexto->document()->isModified() &&
        !FUtil()->Confirmar(QStringLiteral("O documento foi alterado. Deseja descartar as alterações?"),
                            edtexto))
        return;
    edtexto->clear();
    // A new document starts plain: no link, style or background carried over from the old one.
    edtexto->setCurrentCharFormat(QTextCharFormat());
    QTextFrameFormat raiz = edtexto->document()->rootFrame()->frameFormat();
    raiz.clearBackground();
    edtexto->document()->rootFrame()->setFrameFormat(raiz);
    // Reset last, because the format changes above count as edits too. Clearing m_arquivo then
    // makes the next salvar ask for a name instead of overwriting the previous file.
    edtexto->document()->setModified(false);
    m_arquivo.clear();
}

void TFEditor_Mail::abrir() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(),
                                     QStringLiteral("Documentos (*.htm *.html);;Textos (*.txt);;"
                                                    "Todos os arquivos (*)"));
    if (!path.isEmpty()) abre(path);
}

// m_arquivo changes only after a successful read, so a failed one does not redirect the next save
// to that file.
bool TFEditor_Mail::abre(const QString& path) {
    QString erro;
    if (FUtil()->Avisa_Se(!openDocument(*edtexto->document(), path, &erro), erro, edtexto, shell::Erro))
        return false;
    m_arquivo = path;
    return true;
}

void TFEditor_Mail::salvar() {
    if (m_arquivo.isEmpty())
        salvarComo();
    else
        salvaComo(m_arquivo);
}

void TFEditor_Mail::salvarComo() {
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como"), m_arquivo,
                                                QStringLiteral("Documentos (*.htm *.html)"));
    if (path.isEmpty()) return;
    // A name typed as "carta" becomes "carta.htm". A name that already has a suffix, whichever it
    // is, stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".htm");
    salvaComo(path);
}

// Shared by both save commands. On failure the document stays marked as modified and the earlier
// file name is kept, so novo still asks before discarding it.
bool TFEditor_Mail::salvaComo(const QString& path) {
    QString erro;
    if (FUtil()->Avisa_Se(!saveDocument(*edtexto->document(), path, &erro), erro, edtexto, shell::Erro))
        return false;
    m_arquivo = path;
    edtexto->document()->setModified(false);
    return true;
}

// ---- Find and replace ----------------------------------------------------------------------------

bool TFEditor_Mail::localiza(const QString& texto, bool maiusculas) {
    // An empty text is refused before it is remembered. Any other text is stored even if it is not
    // found, so that the next search starts from it.
    if (texto.isEmpty()) return false;
    m_ultimaBusca = texto;
    const QTextDocument::FindFlags flags =
        maiusculas ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // With a match selected, the search goes on behind that selection, so repeated calls walk
    // forward through the text. At the end it starts once more from position 0; a null cursor
    // after that means the text does not occur.
    QTextCursor c = edtexto->document()->find(texto, edtexto->textCursor(), flags);
    if (c.isNull()) c = edtexto->document()->find(texto, 0, flags);
    if (c.isNull()) return false;
    edtexto->setTextCursor(c);
    return true;
}

int TFEditor_Mail::substituiTudo(const QString& texto, const QString& por, bool maiusculas) {
    if (texto.isEmpty()) return 0;
    const QTextDocument::FindFlags flags =
        maiusculas ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // Edit blocks belong to the document, not to the cursor, so this one groups the insertions
    // made through c below into a single undo step.
    QTextCursor editar(edtexto->document());
    editar.beginEditBlock();
    int n = 0;
    QTextCursor c = edtexto->document()->find(texto, 0, flags);
    while (!c.isNull()) {
        c.insertText(por);
        ++n;
        // After insertText the cursor stands behind the replacement and the search continues from
        // there without wrapping. Replacing "a" with "aa" therefore ends instead of finding its
        // own insertions.
        c = edtexto->document()->find(texto, c, flags);
    }
    editar.endEditBlock();
    return n;
}

void TFEditor_Mail::localizar() {
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("Localizar"), QStringLiteral("Localizar:"),
                                            QLineEdit::Normal, m_ultimaBusca, &ok);
    if (!ok || t.isEmpty()) return;
    FUtil()->Avisa_Se(!localiza(t), QStringLiteral("Texto não encontrado: \"%1\".").arg(t), edtexto,
                      shell::Informacao);
}

// Before the first search there is nothing to repeat, so the question of localizar is shown
// instead.
void TFEditor_Mail::localizarProxima() {
    if (m_ultimaBusca.isEmpty()) {
        localizar();
        return;
    }
    FUtil()->Avisa_Se(!localiza(m_ultimaBusca),
                      QStringLiteral("Texto não encontrado: \"%1\".").arg(m_ultimaBusca), edtexto,
                      shell::Informacao);
}

// The button handlers capture the local widgets by reference. That holds because d.exec() does not
// return until the dialog is closed, so the locals live as long as the buttons can be clicked.
void TFEditor_Mail::substituir() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Substituir"));
    auto* form = new QFormLayout(&d);
    auto* de = new QLineEdit(m_ultimaBusca, &d);
    auto* por = new QLineEdit(&d);
    form->addRow(QStringLiteral("&Localizar:"), de);
    form->addRow(QStringLiteral("&Substituir por:"), por);
    auto* botoes = new QDialogButtonBox(&d);
    QPushButton* proxima =
        botoes->addButton(QStringLiteral("Localizar &próxima"), QDialogButtonBox::ActionRole);
    QPushButton* um = botoes->addButton(QStringLiteral("&Substituir"), QDialogButtonBox::ActionRole);
    QPushButton* todos = botoes->addButton(QStringLiteral("Substituir &tudo"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    connect(proxima, &QPushButton::clicked, &d, [&] {
        FUtil()->Avisa_Se(!localiza(de->text()), QStringLiteral("Texto não encontrado."), de,
                          shell::Informacao);
    });
    connect(um, &QPushButton::clicked, &d, [&] {
        QTextCursor c = edtexto->textCursor();
        // Replaces only if the selection is the searched text, ignoring case, and then moves to
        // the next match. With nothing matching selected, the first click just finds an
        // occurrence, which lets the user see it before replacing it.
        if (c.hasSelection() && c.selectedText().compare(de->text(), Qt::CaseInsensitive) == 0)
            c.insertText(por->text());
        FUtil()->Avisa_Se(!localiza(de->text()), QStringLiteral("Texto não encontrado."), de,
                          shell::Informacao);
    });
    connect(todos, &QPushButton::clicked, &d, [&] {
        const int n = substituiTudo(de->text(), por->text());
        FUtil()->Avisa_Se(true, QStringLiteral("%1 ocorrência(s) substituída(s).").arg(n), de,
                          shell::Informacao);
    });
    d.exec();
}

// ---- Insert --------------------------------------------------------------------------------------

void TFEditor_Mail::insereFiguraDeArquivo() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Inserir figura"), QString(),
        QStringLiteral("Figuras (*.png *.jpg *.jpeg *.gif *.bmp);;Todos os arquivos (*)"));
    if (path.isEmpty()) return;
    // QImage stays null when the file cannot be read or decoded; the warning below rests on that.
    const QImage img(path);
    if (FUtil()->Avisa_Se(img.isNull(), QStringLiteral("O arquivo não contém uma figura que possa ser lida."),
                          edtexto, shell::Aviso))
        return;
    edtexto->insereFigura(img);
}

void TFEditor_Mail::insereArquivo() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Inserir arquivo"), QString(),
                                                      QStringLiteral("Documentos (*.htm *.html *.txt);;"
                                                                     "Todos os arquivos (*)"));
    if (path.isEmpty()) return;
    // The file is read into a document of its own and then inserted as a fragment. A failed read
    // thus leaves the open text unchanged, and m_arquivo keeps naming the file being edited.
    QTextDocument lido;
    QString erro;
    if (FUtil()->Avisa_Se(!openDocument(lido, path, &erro), erro, edtexto, shell::Erro)) return;
    edtexto->textCursor().insertFragment(QTextDocumentFragment(&lido));
}

void TFEditor_Mail::insereHyperlink() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Inserir hiperlink"));
    auto* form = new QFormLayout(&d);
    // The current selection is offered as the visible text; inserting the link later replaces that
    // selection.
    auto* texto = new QLineEdit(edtexto->textCursor().selectedText(), &d);
    auto* alvo = new QLineEdit(QStringLiteral("http://"), &d);
    form->addRow(QStringLiteral("&Texto:"), texto);
    form->addRow(QStringLiteral("&Endereço:"), alvo);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    form->addRow(botoes);
    connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted || alvo->text().trimmed().isEmpty()) return;
    // Starting from the current format gives the link the font and size of its surroundings.
    QTextCharFormat link = edtexto->currentCharFormat();
    link.setAnchor(true);
    link.setAnchorHref(linkTarget(alvo->text().trimmed()));
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    QTextCursor c = edtexto->textCursor();
    // With no visible text given, the address as typed serves as the text, while the target went
    // through linkTarget.
    c.insertText(texto->text().isEmpty() ? alvo->text().trimmed() : texto->text(), link);
    // Takes the link properties off again for the text typed next, as criaLinkAntesDoCursor does.
    QTextCharFormat simples = link;
    simples.setAnchor(false);
    simples.clearProperty(QTextFormat::AnchorHref);
    simples.setFontUnderline(false);
    simples.clearForeground();
    edtexto->setCurrentCharFormat(simples);
}

void TFEditor_Mail::insereSimbolo() {
    // Built once and split at the spaces, so a symbol is added by typing it between two of them.
    // The list is not editable, so only one of these entries can be chosen.
    static const QStringList simbolos =
        QStringLiteral("© ® ™ § ¶ ° ± × ÷ € £ ¥ ¢ µ ½ ¼ ¾ ¹ ² ³ « » • … – — ‘ ’ “ ” "
                       "← → ↑ ↓ ✓ ✔ ★ ☎ ✉ ♥ ∞ ≤ ≥ ≠ ≈ √ ∑ Ω α β π")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const QString s = QInputDialog::getItem(this, QStringLiteral("Inserir símbolo"),
                                            QStringLiteral("&Símbolo:"), simbolos, 0, false, &ok);
    if (ok && !s.isEmpty()) edtexto->textCursor().insertText(s);
}

// ---- The one editor ------------------------------------------------------------------------------

void setProgramFolder(const QString& folder) {
    // Must be set before the first call of Editor_Mail. The folder is read when the window is
    // created, and an existing editor keeps the one it was built with.
    g_programFolder = folder;
}

// Creates the editor on the first call and returns the same one afterwards, or a new one if it has
// been destroyed in between. It does not show the window; that is left to the caller.
TFEditor_Mail* Editor_Mail() {
    if (!g_editor) {
        // The spool sits beside the program in a build folder, in the user's data folder when
        // installed.
        const QString pasta = g_programFolder.isEmpty()
                                  ? QFile::decodeName(QByteArray::fromStdString(platform::stationFolders().data))
                                  : g_programFolder;
        // Created without a parent, so no other widget destroys it automatically.
        g_editor = new TFEditor_Mail(pasta);
    }
    return g_editor;
}

} // namespace compose
