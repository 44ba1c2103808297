// The editor's commands: its actions, the menu bar, the tool bars and the document's pop-up menu.
#include "compose/editor/bordas.h"
#include "compose/editor/campos.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/fonte_avancada.h"
#include "compose/editor/fontes.h"
#include "compose/editor/fundo.h"
#include "compose/editor/marcadores.h"
#include "compose/editor/paragrafo.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace compose {

// Builds the actions first, then places the same QAction objects in menus, tool bars and the
// pop-up menu, so that a check mark or a disabled state shows alike wherever the action appears.
// The editor, the menu bar, the two font boxes and the tool bars must exist before this is called.
void TFEditor_Mail::montaComandos() {
    // The bars are used by index further down, in the order they were added to the window. At
    // least three are needed: value() gives a null pointer for a missing one, and the code calls
    // through it. Creating the bars in another order would move the buttons to other bars.
    const QList<QToolBar*> bars = findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Makes one command. `texto` is what the menu shows, with its access key; `curto` is what a
    // tool button shows when it has no icon. `dica` serves as status text and tool tip, and
    // further down also as the button's name for screen readers, so it should be a short phrase
    // with a full stop.
    auto acao = [this](const QString& texto, const QString& dica, auto fn, const QKeySequence& atalho = {},
                       const char* icone = nullptr, const QString& curto = {}) {
        auto* a = new QAction(texto, this);
        a->setStatusTip(dica);
        a->setToolTip(dica);
        if (!atalho.isEmpty()) a->setShortcut(atalho);
        // A theme without this icon gives an empty one, and the button then falls back to its
        // short text, which is why commands on the bars pass both.
        if (icone) a->setIcon(QIcon::fromTheme(QString::fromLatin1(icone)));
        if (!curto.isEmpty()) a->setIconText(curto);
        // triggered also carries a checked flag, but the handlers take no argument: they read the
        // state from the text instead.
        connect(a, &QAction::triggered, this, fn);
        // Adding the action to the window itself keeps its shortcut working without depending on a
        // menu or bar that holds it.
        addAction(a);
        return a;
    };
    // Returns the same action, so it can be wrapped around acao where the action is made.
    auto marcavel = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };
    // Turns a small change function into a click handler. `f` starts empty and receives just the
    // property being changed, while the format at the cursor comes in as the second argument, for
    // reading. Passing the full current format to aplicaFormato instead would carry its font, size
    // and colour along with the change.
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
        QStringLiteral("Selecionar t&udo"), QStringLiteral("Selecionar o documento inteiro."),
        [this] { edtexto->selectAll(); }, QKeySequence::SelectAll);
    // Actions of the window take their shortcuts from the editor while it has the focus.
    for (QAction* a : {aDesfazer, aRefazer, aRecortar, aCopiar, aColar, aTudo})
        a->setShortcutContext(Qt::WidgetShortcut);
    // These signals tell of changes, not of the state at the start, so the two actions are
    // switched off by hand below and follow the document from then on.
    connect(edtexto, &QTextEdit::undoAvailable, aDesfazer, &QAction::setEnabled);
    connect(edtexto, &QTextEdit::redoAvailable, aRefazer, &QAction::setEnabled);
    aDesfazer->setEnabled(false);
    aRefazer->setEnabled(false);

    // Font
    QAction* aFontes =
        acao(QStringLiteral("&Fontes (Padrão)…"), QStringLiteral("Fonte, estilo e tamanho da seleção."),
             [this] { Fontes(edtexto, this); });
    aFontes->setObjectName(QStringLiteral("AcFontes"));
    QAction* aFonte =
        acao(QStringLiteral("Fo&nte (Avançada)…"),
             QStringLiteral("Fonte, cor, sublinhado, tachado, posição e espaçamento da seleção."),
             [this] { Fonte(edtexto, this); });
    aFonte->setObjectName(QStringLiteral("AcFonte"));
    QAction* aNegrito =
        marcavel(acao(QStringLiteral("&Negrito"), QStringLiteral("Negrito."),
                      formato([](QTextCharFormat& f, const QTextCharFormat& c) {
                          // Anything heavier than normal counts as bold: demi-bold (600) goes back
                          // to 400, while light (300) and normal (400) go to 700. atualizaMarcas
                          // uses the same test, so the mark and the effect of a click agree.
                          f.setFontWeight(c.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
                      }),
                      QKeySequence::Bold, "format-text-bold", QStringLiteral("N")));
    aNegrito->setObjectName(QStringLiteral("AcNegrito"));
    // This and the toggles after it flip what the text at the cursor has, not the action's check
    // mark. In a mixed selection the current format decides, and the whole selection gets one and
    // the same result.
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
                 // Capitalisation is a property of the format: the letters stay in the document as
                 // they were typed, and MixedCase shows them that way again.
                 f.setFontCapitalization(c.fontCapitalization() == QFont::AllUppercase ? QFont::MixedCase
                                                                                       : QFont::AllUppercase);
             })));
    QAction* aSobrelinha = marcavel(acao(
        QStringLiteral("S&obrelinha"), QStringLiteral("Linha sobre o texto."),
        formato([](QTextCharFormat& f, const QTextCharFormat& c) { f.setFontOverline(!c.fontOverline()); })));
    QAction* aDiminuir = acao(
        QStringLiteral("&Diminuir"), QStringLiteral("Diminuir o tamanho da fonte."),
        [this] { mudaTamanho(-1, false); }, {}, nullptr, QStringLiteral("A-"));
    QAction* aAumentar = acao(
        QStringLiteral("&Aumentar"), QStringLiteral("Aumentar o tamanho da fonte."),
        [this] { mudaTamanho(+1, false); }, {}, nullptr, QStringLiteral("A+"));
    // The last argument separates these two from the pair above: true is the step of one point
    // their texts promise. They share the short texts "A-" and "A+" with that pair, but only these
    // two go on a tool bar, so the buttons are not doubled.
    QAction* aDiminuir1 = acao(
        QStringLiteral("Diminuir &1 ponto"), QStringLiteral("Diminuir a fonte em 1 ponto."),
        [this] { mudaTamanho(-1, true); }, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), nullptr,
        QStringLiteral("A-"));
    QAction* aAumentar1 = acao(
        QStringLiteral("Aumentar 1 &ponto"), QStringLiteral("Aumentar a fonte em 1 ponto."),
        [this] { mudaTamanho(+1, true); }, QKeySequence(Qt::CTRL | Qt::Key_BracketRight), nullptr,
        QStringLiteral("A+"));
    // The number tells escolheCor what to colour. By the commands that pass it, 0 is the text, 1
    // the background of the text, 2 that of the paragraph and 3 that of the document; these calls
    // must stay in step with that method.
    QAction* aCorTexto = acao(
        QStringLiteral("&Cor do texto..."), QStringLiteral("Cor do texto."), [this] { escolheCor(0); }, {},
        "format-text-color", QStringLiteral("Cor"));
    aCorTexto->setObjectName(QStringLiteral("AcCorTexto"));
    QAction* aFundoTexto = acao(QStringLiteral("Cor de fundo do te&xto..."),
                                QStringLiteral("Cor de fundo do texto."), [this] { escolheCor(1); });

    // Paragraph
    QAction* aEsquerda = marcavel(acao(
        QStringLiteral("Alinhar à &esquerda"), QStringLiteral("Alinhar à esquerda."),
        [this] { alinha(Qt::AlignLeft | Qt::AlignAbsolute); }, {}, "format-justify-left",
        QStringLiteral("Esq")));
    QAction* aCentro = marcavel(acao(
        QStringLiteral("&Centralizar"), QStringLiteral("Centralizar."), [this] { alinha(Qt::AlignHCenter); },
        {}, "format-justify-center", QStringLiteral("Centro")));
    // AlignAbsolute makes left and right mean the sides of the page, here and in the command for
    // the left. Without it Qt swaps the two in a right-to-left paragraph. Centred and justified
    // text have no side to swap.
    QAction* aDireita = marcavel(acao(
        QStringLiteral("Alinhar à &direita"), QStringLiteral("Alinhar à direita."),
        [this] { alinha(Qt::AlignRight | Qt::AlignAbsolute); }, {}, "format-justify-right",
        QStringLiteral("Dir")));
    QAction* aJustificar = marcavel(acao(
        QStringLiteral("&Justificar"), QStringLiteral("Justificar."), [this] { alinha(Qt::AlignJustify); },
        {}, "format-justify-fill", QStringLiteral("Just")));
    // The two list commands are plain, not checkable, so atualizaMarcas has no mark to keep for
    // them.
    QAction* aMarcadores = acao(
        QStringLiteral("&Marcadores"), QStringLiteral("Lista com marcadores."),
        [this] { lista(QTextListFormat::ListDisc); }, {}, "format-list-unordered", QStringLiteral("•"));
    QAction* aNumeracao = acao(
        QStringLiteral("&Numeração"), QStringLiteral("Lista numerada."),
        [this] { lista(QTextListFormat::ListDecimal); }, {}, "format-list-ordered", QStringLiteral("1."));
    QAction* aMenosRecuo = acao(
        QStringLiteral("Dim&inuir recuo"), QStringLiteral("Diminuir o recuo."), [this] { recua(-1); }, {},
        "format-indent-less", QStringLiteral("<<"));
    QAction* aMaisRecuo = acao(
        QStringLiteral("&Aumentar recuo"), QStringLiteral("Aumentar o recuo."), [this] { recua(+1); }, {},
        "format-indent-more", QStringLiteral(">>"));
    // The argument is a percentage of the single line height: 100 here, 150 for one and a half
    // lines, 200 for double.
    QAction* aSimples =
        acao(QStringLiteral("Espaçamento &simples"), QStringLiteral("Espaçamento simples entre linhas."),
             [this] { espacamento(100); });
    QAction* aUmEMeio = acao(QStringLiteral("Espaçamento &1,5"), QStringLiteral("Espaçamento de 1,5 linha."),
                             [this] { espacamento(150); });
    QAction* aDuplo = acao(QStringLiteral("Espaçamento du&plo"),
                           QStringLiteral("Espaçamento duplo entre linhas."), [this] { espacamento(200); });
    QAction* aParagrafo =
        acao(QStringLiteral("Pará&grafo…"), QStringLiteral("Alinhamento, recuos e espaçamento."),
             [this] { Paragrafo(edtexto, this); });
    aParagrafo->setObjectName(QStringLiteral("AcParagrafo"));
    QAction* aBordas =
        acao(QStringLiteral("&Bordas…"), QStringLiteral("Bordas e sombreamento dos parágrafos."),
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
    // This mark is not refreshed by atualizaMarcas, because the setting belongs to the document's
    // display and not to the text under the cursor; the click itself toggles it.
    QAction* aEspeciais = marcavel(acao(
        QStringLiteral("Mostrar caracteres &especiais"),
        QStringLiteral("Mostrar espaços, tabulações e fins de parágrafo."),
        [this] {
            QTextOption o = edtexto->document()->defaultTextOption();
            // The exclusive-or flips both flags together and leaves the others as they are: from
            // neither set, one click sets both and the next clears both. That holds as long as the
            // two are changed together, as they are here.
            o.setFlags(o.flags() ^
                       (QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators));
            // defaultTextOption() returns a copy, so the change takes effect only when it is set
            // back.
            edtexto->document()->setDefaultTextOption(o);
        },
        {}, "format-text-direction-ltr", QStringLiteral("¶")));

    // Commands are added in the order they appear. The submenus for style, paragraph and fields
    // are kept in variables because the pop-up menu shows the same ones.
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
    // The fields' menu is placed under "Inserir" and the returned pointer is offered again in the
    // pop-up menu.
    QMenu* mCampos = instalaCampos(*this, mInserir);

    bars.value(0)->addActions({aNovo, aAbrir, aSalvar});
    bars.value(0)->addSeparator();
    bars.value(0)->addActions({aRecortar, aCopiar, aColar, aDesfazer, aRefazer});
    bars.value(0)->addSeparator();
    bars.value(0)->addActions({aFigura, aLink, aEspeciais});
    // Labels name the two boxes (a screen reader reads a combo box's value as its name); without
    // access keys, which the menu bar's "Fonte" has.
    for (auto [texto, caixa] :
         {std::pair{"Fonte:", static_cast<QComboBox*>(cmbFont)}, {"Tamanho:", cmbFontSize}}) {
        auto* rotulo = new QLabel(QString::fromUtf8(texto), bars.value(1));
        // The buddy link is what ties the label to the box; standing beside it on the bar would
        // not be enough for a screen reader.
        rotulo->setBuddy(caixa);
        rotulo->setContentsMargins(4, 0, 2, 0);
        // The label goes in just before its box, since a bar lays out its widgets in the order
        // they are added.
        bars.value(1)->addWidget(rotulo);
        bars.value(1)->addWidget(caixa);
    }
    bars.value(1)->addSeparator();
    bars.value(1)->addActions({aNegrito, aItalico, aSublinhado, aTachado});
    bars.value(1)->addSeparator();
    bars.value(1)->addActions({aAumentar1, aDiminuir1, aCorTexto});
    bars.value(2)->addActions({aEsquerda, aCentro, aDireita, aJustificar});
    bars.value(2)->addSeparator();
    bars.value(2)->addActions({aMarcadores, aNumeracao, aMenosRecuo, aMaisRecuo});
    bars.value(2)->addSeparator();
    bars.value(2)->addActions({aLocalizar, aSubstituir});
    // A bar makes the button when the action is added, so this lookup has to come after the
    // addActions calls above. It gives null if the action is not on that bar.
    if (QWidget* b = bars.value(1)->widgetForAction(aCorTexto))
        b->setObjectName(QStringLiteral("ToolButton36"));
    // A button that shows a symbol ("N", "•", ">>") is named by its command ("Negrito", "Lista
    // com marcadores", "Aumentar o recuo"): the hint, without its full stop.
    for (QToolBar* bar : bars)
        for (QAction* a : bar->actions())
            if (QWidget* b = bar->widgetForAction(a); b && !a->isSeparator() && !a->toolTip().isEmpty()) {
                // The labels and combo boxes were added as widgets, and their actions have an
                // empty tool tip, so the test above skips them and they keep the names given by
                // their labels. For a command, "Negrito." becomes "Negrito".
                QString nome = a->toolTip();
                if (nome.endsWith(QLatin1Char('.'))) nome.chop(1);
                b->setAccessibleName(nome);
            }

    // The bar and menu marks follow the text under the cursor.
    auto atualizaMarcas = [=, this] {
        // The lambda holds copies of the action pointers, which stay valid because the window owns
        // the actions. setChecked does not emit triggered, so refreshing a mark never runs the
        // command behind it.
        const QTextCharFormat f = edtexto->currentCharFormat();
        aNegrito->setChecked(f.fontWeight() > QFont::Normal);
        aItalico->setChecked(f.fontItalic());
        aSublinhado->setChecked(f.fontUnderline());
        aTachado->setChecked(f.fontStrikeOut());
        aMaiusculas->setChecked(f.fontCapitalization() == QFont::AllUppercase);
        aSobrelinha->setChecked(f.fontOverline());
        // Alignment is a set of bits, so it is tested with & and not compared: left together with
        // AlignAbsolute, as the command for the left sets it, still ticks that command.
        const Qt::Alignment a = edtexto->alignment();
        aEsquerda->setChecked(a & Qt::AlignLeft);
        aCentro->setChecked(a & Qt::AlignHCenter);
        aDireita->setChecked(a & Qt::AlignRight);
        aJustificar->setChecked(a & Qt::AlignJustify);
    };
    // Both signals are needed. Turning on bold changes the format without moving the cursor, and
    // moving to a paragraph with another alignment can leave the character format unchanged.
    connect(edtexto, &QTextEdit::currentCharFormatChanged, this, atualizaMarcas);
    connect(edtexto, &QTextEdit::cursorPositionChanged, this, atualizaMarcas);
    // Sets the marks for the starting state, before either signal has been sent.
    atualizaMarcas();

    // The editor's context menu offers the same commands.
    edtexto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edtexto, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        // The menu lives for one use, as exec blocks until it closes. Adding an action or an
        // existing menu does not pass ownership, so the shared submenus survive when `m` is
        // destroyed.
        QMenu m(this);
        m.addActions({aRecortar, aCopiar, aColar});
        m.addSeparator();
        m.addActions({aTudo, aLink});
        m.addMenu(mCampos);
        m.addSeparator();
        m.addMenu(mEstilo);
        m.addMenu(mParagrafo);
        // For a scroll area such as QTextEdit, Qt gives this point in the viewport's coordinates.
        // Mapping it from the editor itself would shift the menu by the frame's width.
        m.exec(edtexto->viewport()->mapToGlobal(p));
    });
}

} // namespace compose
