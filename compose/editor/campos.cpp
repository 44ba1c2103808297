/*
 * Keeps contact fields as visible markers while a mail is written, turns them into delimited
 * fields for the spool, and previews the mail with one recipient's values. In the document a
 * marker is text whose characters carry the key and fallback as format properties; in the subject,
 * a plain line, MarcasLinha keeps the markers' positions beside the text. Sending and preview both
 * start from the same two conversions, which leave the editor's content as it is. Values travel as
 * bare lists matched by position, so the order of camposContato() ties the grid, the list and the
 * substitution together.
 */
#include "compose/editor/campos.h"

#include "compose/campos_text.h"
#include "compose/editor/destinatarios.h"
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/enderecos.h"
#include "compose/lista_envio.h"
#include "data/grid/list_query.h"
#include "data/grid/list_read.h"
#include "data/grid/list_stream.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace compose {

namespace {

// The characters of a marker carry its field's key and fallback.
constexpr int PropChave = QTextFormat::UserProperty + 28;
constexpr int PropPadrao = QTextFormat::UserProperty + 29;
// A field inside the editor's copy for the spool; exports turn them into the spool's characters.
constexpr char16_t AbreCampo = 0xE000, FechaCampo = 0xE001;

const QColor FundoMarca(255, 236, 179);

// A key that is not in the list comes back as its own label, so a marker always has some text to
// be compared with.
QString rotuloDe(const QString& chave) {
    for (const CampoContato& c : camposContato())
        if (c.chave == chave) return c.rotulo;
    return chave;
}

// Covers both pairs of delimiters, the spool's and the private-use pair of the editor's copy,
// because camposParaArquivo() turns the second pair into the first.
bool ehCaractereDeCampo(QChar c) {
    const char16_t u = c.unicode();
    return u == 1 || u == 2 || u == AbreCampo || u == FechaCampo;
}

QString semCaracteresDeCampo(QString s) {
    s.removeIf(ehCaractereDeCampo);
    return s;
}

// A fallback stays one line of printable text.
QString padraoLimpo(const QString& padrao) {
    QString s;
    // Control characters are dropped before simplified() runs, so a tab or line break joins its
    // neighbours instead of becoming a blank: "a", tab, "b" gives "ab", while "  a   b " gives "a
    // b".
    for (QChar c : padrao)
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control && !ehCaractereDeCampo(c)) s += c;
    return s.simplified();
}

// The one layout behind the visible marker and both delimited forms. With the label Nome and the
// fallback cliente between guillemets it gives «Nome|cliente»; an empty fallback leaves out the
// bar as well, giving «Nome».
QString campo(QChar abre, const QString& chave, const QString& padrao, QChar fecha) {
    return abre + chave + (padrao.isEmpty() ? QString() : QLatin1Char('|') + padrao) + fecha;
}

// The background goes with the two properties because it is the marker's highlight; font, size,
// bold and the like stay.
QTextCharFormat semMarca(QTextCharFormat f) {
    f.clearProperty(PropChave);
    f.clearProperty(PropPadrao);
    f.clearBackground();
    return f;
}

} // namespace

// The order is a contract: valoresDaLinha() writes values in it, chavesCampos() gives the keys in
// it, and substituiTexto() pairs the two by index. DialogoCampo's index also points straight into
// this list. The third text of an entry is the column read from the query. The list is static, so
// references to its entries stay valid after the call.
const QList<CampoContato>& camposContato() {
    static const QList<CampoContato> campos = {
        {QStringLiteral("nome"), QStringLiteral("Nome"), QStringLiteral("NOME")},
        {QStringLiteral("forma_tratamento"), QStringLiteral("Forma de Tratamento"),
         QStringLiteral("FORMA_TRATAMENTO")},
        {QStringLiteral("empresa"), QStringLiteral("Empresa"), QStringLiteral("EMPRESA")},
        {QStringLiteral("cargo"), QStringLiteral("Cargo"), QStringLiteral("CARGO")},
        {QStringLiteral("endereco"), QStringLiteral("Endereço"), QStringLiteral("ENDERECO")},
        {QStringLiteral("bairro"), QStringLiteral("Bairro"), QStringLiteral("BAIRRO")},
        {QStringLiteral("cep"), QStringLiteral("CEP"), QStringLiteral("CEP")},
        {QStringLiteral("cidade"), QStringLiteral("Cidade"), QStringLiteral("CIDADE")},
        {QStringLiteral("estado"), QStringLiteral("Estado"), QStringLiteral("ESTADO")},
        {QStringLiteral("pais"), QStringLiteral("País"), QStringLiteral("PAIS")},
        {QStringLiteral("email"), QStringLiteral("E-mail"), QStringLiteral("EMAIL")},
        {QStringLiteral("telefone"), QStringLiteral("Telefone"), QStringLiteral("TELEFONE")},
        {QStringLiteral("site"), QStringLiteral("Site"), QStringLiteral("SITE")},
        {QStringLiteral("data_aniversario"), QStringLiteral("Data de Aniversário"),
         QStringLiteral("DATA_ANIVERSARIO")},
        {QStringLiteral("cnpj_cpf"), QStringLiteral("CPF/CNPJ"), QStringLiteral("CNPJ_CPF")},
    };
    return campos;
}

QStringList chavesCampos() {
    QStringList out;
    for (const CampoContato& c : camposContato())
        out << c.chave;
    return out;
}

// documentoComCampos() builds this same string again to recognise a marker, so a change to a label
// or to this layout makes markers already standing in a document count as ordinary text.
QString textoMarca(const QString& rotulo, const QString& padrao) {
    return campo(QChar(0x00AB), rotulo, padrao, QChar(0x00BB));
}

// Gives one entry per field even when the column is empty; leaving one out would shift every later
// value to the wrong key.
QStringList valoresDaLinha(const ListQuery& query, int row) {
    QStringList out;
    for (const CampoContato& c : camposContato()) {
        const QVariant v = query.value(row, c.coluna);
        // Dates get a fixed day-first form whatever the locale, such as 05/03/1980. An invalid
        // date formats as an empty string, so the field's fallback applies to it.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            out << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else
            out << v.toString();
    }
    return out;
}

std::function<void()> pintaAoAndar() {
    // The timer is captured by value, so it lives as long as the returned callable, and `mutable`
    // lets successive calls hand that same timer to paint().
    return [pintura = QElapsedTimer()]() mutable { ListStream::paint(pintura, 50); };
}

// Appends the address and field values of the rows visited, leaving out rows with an empty
// address. The form of an address is not checked here. The return value is the one forEach()
// gives, not a count of the lines appended.
qint64 destinatariosDaGrade(DbGrid* grid, bool todos, spool::ListaEnvio& lista) {
    const QString email = QStringLiteral("EMAIL");
    QElapsedTimer pintura;
    int campoEmail = -1;
    const ListQuery* ultima = nullptr;
    return listrows::forEach(grid, todos, [&](const ListQuery& q, int r) {
        // The field's place is the same in every batch; looked up again only for another query.
        if (&q != ultima) {
            ultima = &q;
            campoEmail = q.fieldIndex(email);
        }
        // A query without an EMAIL column gives index -1 and so an empty address, which skips the
        // row without reading a column that does not exist.
        const QString endereco = campoEmail < 0 ? QString() : q.value(r, campoEmail).toString();
        if (!endereco.isEmpty()) lista.append(endereco, valoresDaLinha(q, r));
        ListStream::paint(pintura, 50);
        return true;
    });
}

void insereCampo(QTextEdit& editor, const CampoContato& c, const QString& padrao) {
    const QString limpo = padraoLimpo(padrao);
    // Starts from the current typing format without any marker parts, so the new marker takes on
    // the surrounding font and `depois` can give the same format back to the text that follows.
    QTextCharFormat f = semMarca(editor.currentCharFormat());
    const QTextCharFormat depois = f;
    f.setProperty(PropChave, c.chave);
    f.setProperty(PropPadrao, limpo);
    f.setBackground(FundoMarca);
    QTextCursor cursor = editor.textCursor();
    cursor.insertText(textoMarca(c.rotulo, limpo), f);
    // textCursor() returned a copy, so the editor's own caret moves only here. The typing format
    // is restored after this step because it belongs to the cursor then in place.
    editor.setTextCursor(cursor);
    // What is typed next is text, not part of the marker.
    editor.setCurrentCharFormat(depois);
}

// ---- The subject's markers -------------------------------------------------------------------

MarcasLinha::MarcasLinha(QLineEdit* edit) : QObject(edit), m_edit(edit), m_texto(edit->text()) {
    // Marker positions count into m_texto, so the two must change together. Text already in the
    // edit at this point has no markers, even if it looks like one.
    setObjectName(QStringLiteral("MarcasAssunto"));
    connect(edit, &QLineEdit::textChanged, this, &MarcasLinha::mudou);
}

// One tracker per edit, created on first use and owned by the edit as its child. A second tracker
// would know nothing of the markers inserted through the first.
MarcasLinha* MarcasLinha::de(QLineEdit* edit) {
    if (auto* m = edit->findChild<MarcasLinha*>(QString(), Qt::FindDirectChildrenOnly)) return m;
    return new MarcasLinha(edit);
}

void MarcasLinha::mudou(const QString& novo) {
    // The edit replaced one stretch of the old text: markers before it stay, markers after it
    // move, a marker it touches is a marker no more.
    const qsizetype n = std::min(m_texto.size(), novo.size());
    qsizetype p = 0;
    // p is the length of the beginning that old and new text share.
    while (p < n && m_texto.at(p) == novo.at(p))
        ++p;
    qsizetype s = 0;
    // s is the length of the shared ending. The limit n - p keeps it from overlapping the
    // beginning: for "aa" becoming "aaa", p is 2 and s stays 0, where an unlimited count would use
    // the same letters twice.
    while (s < n - p && m_texto.at(m_texto.size() - 1 - s) == novo.at(novo.size() - 1 - s))
        ++s;
    // The old text from p up to fimVelho was replaced. Take "Oi «Nome»", with a marker at 3 of
    // length 6: typing X in front gives p 0, s 9, fimVelho 0 and delta 1, so the marker moves to
    // 4. Deleting the "o" of Nome gives p 5, s 3 and fimVelho 6; the marker neither ends by 5 nor
    // starts at 6 or later, so it is dropped.
    const qsizetype fimVelho = m_texto.size() - s;
    const qsizetype delta = novo.size() - m_texto.size();
    QList<Marca> ficam;
    for (Marca m : std::as_const(m_marcas)) {
        if (m.inicio + m.tamanho <= p) {
            ficam << m;
        } else if (m.inicio >= fimVelho && !(fimVelho == p && m.inicio == p && delta > 0 && s == 0)) {
            m.inicio += int(delta);
            ficam << m;
        }
    }
    m_marcas = ficam;
    // Kept for the next change, which is compared with this text; it also matches the positions
    // just computed, as comCampos() needs.
    m_texto = novo;
}

void MarcasLinha::insere(const CampoContato& c, const QString& padrao) {
    const QString limpo = padraoLimpo(padrao);
    const QString texto = textoMarca(c.rotulo, limpo);
    // The selection goes first so that the cursor stands where the marker will start; otherwise
    // the position could be the selection's far end. The deletion also reaches mudou(), which
    // drops any marker it cuts into.
    if (m_edit->hasSelectedText()) m_edit->del();
    const int pos = m_edit->cursorPosition();
    m_edit->insert(texto);
    // insert() may have refused part of it (a length limit): mark only what stands there.
    if (m_edit->text().mid(pos, texto.size()) != texto) return;
    // insert() has already run mudou() through textChanged, so later markers have moved and
    // m_texto holds the new text. The new marker is added with its position in that text and must
    // not be shifted again.
    m_marcas << Marca{pos, int(texto.size()), c.chave, limpo};
    // comCampos() walks the markers from left to right and needs them ordered by start.
    std::sort(m_marcas.begin(), m_marcas.end(),
              [](const Marca& a, const Marca& b) { return a.inicio < b.inicio; });
}

// Copies the text between markers and writes a delimited field for each marker. With a marker at 3
// of length 6, "Oi «Nome», tudo bem" becomes "Oi ", the field with the key nome, then ", tudo
// bem". Delimiter characters in typed text are removed, so only tracked markers become fields.
QString MarcasLinha::comCampos() const {
    QString out;
    int i = 0;
    for (const Marca& m : m_marcas) {
        out += semCaracteresDeCampo(m_texto.mid(i, m.inicio - i));
        out += campo(QChar(spool::campos::Inicio), m.chave, m.padrao, QChar(spool::campos::Fim));
        i = m.inicio + m.tamanho;
    }
    out += semCaracteresDeCampo(m_texto.mid(i));
    return out;
}

// ---- The document for the spool ---------------------------------------------------------------

std::unique_ptr<QTextDocument> documentoComCampos(const QTextDocument& doc) {
    // All changes below are made to this copy; the document being edited keeps its visible
    // markers.
    std::unique_ptr<QTextDocument> copy = copiaDocumento(doc);
    // Typed characters that could read as a field's are left out.
    for (const QChar ch : {QChar(1), QChar(2), QChar(AbreCampo), QChar(FechaCampo)}) {
        QTextCursor c(copy.get());
        // Removing the character leaves the cursor at its place, so the next search goes on from
        // there. find() returns a null cursor when nothing is left, which ends the loop.
        while (!(c = copy->find(QString(ch), c, QTextDocument::FindCaseSensitively)).isNull())
            c.removeSelectedText();
    }
    struct Trecho {
        int pos = 0, tam = 0;
        QString texto;
        QTextCharFormat fmt;
    };
    // The runs are collected before anything is replaced, since editing the copy while walking its
    // blocks and fragments would upset the iteration.
    QList<Trecho> trechos;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of characters with one format, so two equal markers side by side
            // arrive as a single fragment.
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().hasProperty(PropChave))
                trechos << Trecho{f.position(), f.length(), f.text(), f.charFormat()};
        }
    // From the end, so the places of the ones still to do stay right.
    for (auto t = trechos.crbegin(); t != trechos.crend(); ++t) {
        const QString chave = t->fmt.stringProperty(PropChave);
        const QString padrao = t->fmt.stringProperty(PropPadrao);
        const QString marca = textoMarca(rotuloDe(chave), padrao);
        // Only whole markers count; what is left of one that was edited is text.
        QString novo;
        // Scans the run for whole markers: «Nome»«Nome» becomes two fields, while a damaged «Nme»
        // matches nowhere and is copied character by character.
        for (qsizetype i = 0; i < t->texto.size();) {
            if (QStringView(t->texto).mid(i).startsWith(marca)) {
                novo += campo(QChar(AbreCampo), chave, padrao, QChar(FechaCampo));
                i += marca.size();
            } else {
                novo += t->texto.at(i++);
            }
        }
        QTextCursor c(copy.get());
        c.setPosition(t->pos);
        c.setPosition(t->pos + t->tam, QTextCursor::KeepAnchor);
        // The replacement keeps the marker's font formatting, so the value appears in it, but
        // loses the highlight and the properties.
        c.insertText(novo, semMarca(t->fmt));
    }
    return copy;
}

QString camposParaArquivo(QString texto) {
    // Each replacement is one character for one. Text from comCampos() already has the spool's
    // delimiters and no private-use ones, so it passes through unchanged.
    texto.replace(QChar(AbreCampo), QChar(spool::campos::Inicio));
    texto.replace(QChar(FechaCampo), QChar(spool::campos::Fim));
    return texto;
}

QString substituiTexto(const QString& texto, const QStringList& valores, bool assunto) {
    spool::campos::Valores v;
    const QStringList chaves = chavesCampos();
    // Pairs key and value by index. value(i) gives an empty string past the end, so a short or
    // empty list makes the remaining fields use their fallbacks.
    for (qsizetype i = 0; i < chaves.size(); ++i)
        v[chaves.at(i).toStdString()] = valores.value(i).toStdString();
    const std::string s =
        spool::campos::substitui(camposParaArquivo(texto).toStdString(), v,
                                 assunto ? spool::campos::Modo::Assunto : spool::campos::Modo::Texto);
    return QString::fromStdString(s);
}

// ---- Sending ------------------------------------------------------------------------------------

QString enderecoRemetente(const QString& spoolFolder) {
    // If the file yields no lines, or fewer than two, the result is an empty string; the address
    // is expected on the second line.
    const QStringList linhas =
        spool::readLines(QDir(spoolFolder).filePath(spool::ConfigMail)).value_or(QStringList{});
    return linhas.value(1).trimmed();
}

// Fills `out` from the editor, or returns false with the reason in `erro`, which may be null. Pass
// a fresh Preparo: attachments are appended to it, and after a failure it is already partly
// filled. The document is set only on success.
bool preparaEnvio(TFEditor_Mail& editor, bool teste, Preparo* out, QString* erro) {
    spool::Mensagem& m = out->mensagem;
    m.assunto = MarcasLinha::de(editor.EdAssunto)->comCampos();
    for (int i = 0; i < editor.LsAnexos->count(); ++i)
        m.anexos << editor.LsAnexos->item(i)->text();
    m.campos = chavesCampos();
    if (!editor.LsLista.erro().isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Os campos dos destinatários não puderam ser guardados: %1").arg(editor.LsLista.erro());
        return false;
    }
    if (teste) {
        const QString eu = enderecoRemetente(editor.spoolPath());
        if (!isRecipientAddress(eu)) {
            if (erro)
                *erro =
                    QStringLiteral("Informe o seu e-mail em \"Configurar Conta de E-mail\" antes de enviar "
                                   "um teste: o teste vai para esse endereço.");
            return false;
        }
        // The first recipient's values, whoever that is; the list itself stays as it is.
        QStringList primeiros;
        // Lines that yield no recipient are passed over, and so is a recipient with no stored
        // values, because the loop stops only once `primeiros` has entries. If none is found the
        // list stays empty.
        for (qsizetype i = 0; i < editor.LsLista.size() && primeiros.isEmpty(); ++i) {
            const QString linha = editor.LsLista.at(i);
            if (!linha.isEmpty() && !recipientLines({linha}).isEmpty()) primeiros = editor.LsLista.valores(i);
        }
        m.destinatarios = {eu};
        m.valores = {primeiros};
        m.teste = true;
    } else {
        // Every line with its values: the lines that are not addresses are left out, and shown, by
        // the separation against the opt-out list.
        m.lista = &editor.LsLista;
        // The message only points to the editor's list, so the editor must outlive the message's
        // use of it.
        m.aoAndar = pintaAoAndar();
        m.aParte = listread::executaAParte;
    }
    out->documento = documentoComCampos(*editor.edtexto->document());
    return true;
}

// ---- Commands -----------------------------------------------------------------------------------

namespace {

// Where "Inserir campo" puts the marker: in the subject when it has the window's focus (a menu
// opened from the menu bar leaves it there), else in the document.
class AlvoCampo : public QObject {
public:
    explicit AlvoCampo(TFEditor_Mail& ed) : QObject(&ed), m_ed(ed) {
        setObjectName(QStringLiteral("AlvoCampo"));
    }
    void insere(const CampoContato& c, const QString& padrao, bool noDocumento) {
        // focusWidget() is the window's own focus child, so it still names the subject while a
        // menu or DialogoCampo is active. `noDocumento` overrides it and always picks the
        // document.
        if (!noDocumento && m_ed.focusWidget() == m_ed.EdAssunto) {
            MarcasLinha::de(m_ed.EdAssunto)->insere(c, padrao);
            m_ed.EdAssunto->setFocus();
        } else {
            insereCampo(*m_ed.edtexto, c, padrao);
            m_ed.edtexto->setFocus();
        }
    }

private:
    TFEditor_Mail& m_ed;
};

// Finds the editor's single AlvoCampo by object name or creates it; the editor owns it as its
// parent.
AlvoCampo* alvo(TFEditor_Mail& ed) {
    if (auto* a = ed.findChild<AlvoCampo*>(QStringLiteral("AlvoCampo"), Qt::FindDirectChildrenOnly)) return a;
    return new AlvoCampo(ed);
}

} // namespace

DialogoCampo::DialogoCampo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FInserir_Campo"));
    setWindowTitle(QStringLiteral("Inserir campo"));
    auto* form = new QFormLayout(this);
    CbCampo = new QComboBox(this);
    CbCampo->setObjectName(QStringLiteral("CbCampo"));
    // Items are added in camposContato() order and the box is not sorted, which lets menuCampos()
    // use the current index directly.
    for (const CampoContato& c : camposContato())
        CbCampo->addItem(c.rotulo, c.chave);
    EdPadrao = new QLineEdit(this);
    EdPadrao->setObjectName(QStringLiteral("EdPadrao"));
    EdPadrao->setToolTip(
        QStringLiteral("O texto que entra no lugar do campo quando o contato não tem esse dado."));
    form->addRow(QStringLiteral("&Campo:"), CbCampo);
    form->addRow(QStringLiteral("&Se vazio:"), EdPadrao);
    auto* botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("BtOK"));
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtCancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(botoes);
}

// The menu becomes a child of the editor and lives as long as it does, unless the caller gives it
// another parent, as the subject's pop-up menu does.
QMenu* menuCampos(TFEditor_Mail& ed, bool noDocumento) {
    auto* menu = new QMenu(QStringLiteral("Inserir &campo"), &ed);
    menu->setObjectName(noDocumento ? QStringLiteral("MiCamposDocumento") : QStringLiteral("MiInserirCampo"));
    for (const CampoContato& c : camposContato()) {
        QAction* a = menu->addAction(c.rotulo);
        a->setObjectName(QStringLiteral("MiCampo_") + c.chave);
        a->setStatusTip(
            QStringLiteral("Inserir o campo %1 do contato; cada destinatário recebe o seu.").arg(c.rotulo));
        // The field is captured by value and the editor by reference; with the editor as context
        // object the connection ends before that reference can dangle.
        QObject::connect(a, &QAction::triggered, &ed,
                         [&ed, c, noDocumento] { alvo(ed)->insere(c, {}, noDocumento); });
    }
    menu->addSeparator();
    QAction* com = menu->addAction(QStringLiteral("Campo com texto para valor &vazio..."));
    com->setObjectName(QStringLiteral("MiCampoComPadrao"));
    com->setStatusTip(
        QStringLiteral("Inserir um campo e o texto que o substitui quando o contato não tem esse dado."));
    QObject::connect(com, &QAction::triggered, &ed, [&ed, noDocumento] {
        DialogoCampo d(&ed);
        if (d.exec() != QDialog::Accepted) return;
        // max() turns the index -1 of a box without a selection into the first field.
        const CampoContato& c = camposContato().at(std::max(0, d.CbCampo->currentIndex()));
        alvo(ed)->insere(c, d.EdPadrao->text(), noDocumento);
    });
    return menu;
}

} // namespace compose

// ---- Preview and the editor's commands ------------------------------------------------------------

namespace compose {

namespace {

// The application's style, but a combo box's list drops down under it (as in most styles) instead
// of opening over it.
class EstiloSemPopupSobre : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == QStyle::SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

TFVisualizar_Email::TFVisualizar_Email(TFEditor_Mail& ed) : QDialog(&ed), m_ed(ed) {
    setObjectName(QStringLiteral("FVisualizar_Email"));
    setWindowTitle(QStringLiteral("Visualizar e-mail"));
    resize(640, 480);
    auto* col = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    CbDestinatario = new QComboBox(this);
    CbDestinatario->setObjectName(QStringLiteral("CbDestinatario"));
    auto* lb = new QLabel(QStringLiteral("&Como recebe:"), this);
    lb->setBuddy(CbDestinatario);
    linha->addWidget(lb);
    linha->addWidget(CbDestinatario, 1);
    col->addLayout(linha);
    LbAssunto = new QLabel(this);
    LbAssunto->setObjectName(QStringLiteral("LbAssunto"));
    // Field values are contact data, so a "<" in one must show as typed and not be read as markup.
    LbAssunto->setTextFormat(Qt::PlainText);
    LbAssunto->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(LbAssunto);
    EdMensagem = new QTextBrowser(this);
    EdMensagem->setObjectName(QStringLiteral("EdMensagem"));
    EdMensagem->setAccessibleName(QStringLiteral("Mensagem"));
    // A click on a link must not replace the previewed message with the link's target.
    EdMensagem->setOpenLinks(false);
    col->addWidget(EdMensagem, 1);
    auto* botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtFechar"));
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(botoes);

    // The rows are read from the editor's list as the box shows them: nothing here may walk a
    // list of a million lines, neither the box's size (the longest line) nor its pop-up's.
    m_modelo = new ModeloDestinatarios(ed.LsLista, CbDestinatario);
    CbDestinatario->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbDestinatario->setMinimumContentsLength(30);
    if (auto* vista = qobject_cast<QListView*>(CbDestinatario->view())) vista->setUniformItemSizes(true);
    // A pop-up placed over the box measures every row first (Fusion's); this one drops down.
    auto* estilo = new EstiloSemPopupSobre;
    // setStyle() does not take ownership, so the box is made the style's parent and deletes it.
    estilo->setParent(CbDestinatario);
    CbDestinatario->setStyle(estilo);
    CbDestinatario->setModel(m_modelo);
    CbDestinatario->setCurrentIndex(m_modelo->primeiro());
    // Connected only after the model and first row are set, so the setup does not trigger
    // mostra(). The direct call below then fills the window once, even when no row is selected.
    connect(CbDestinatario, &QComboBox::currentIndexChanged, this, &TFVisualizar_Email::mostra);
    mostra(CbDestinatario->currentIndex());
}

void TFVisualizar_Email::mostra(int indice) {
    // Read when shown: the editor's list keeps the values out of memory.
    const QStringList valores = m_ed.LsLista.valores(m_modelo->linha(indice));
    LbAssunto->setText(QStringLiteral("Assunto: ") +
                       substituiTexto(MarcasLinha::de(m_ed.EdAssunto)->comCampos(), valores, true));
    // The document with each field replaced by the text the recipient gets in its place.
    std::unique_ptr<QTextDocument> doc = documentoComCampos(*m_ed.edtexto->document());
    // Each round finds an opening delimiter, selects through its closing one, and puts the value
    // there. The cursor ends behind the inserted text, so a value is not searched again.
    QTextCursor c(doc.get());
    while (!(c = doc->find(QString(QChar(AbreCampo)), c, QTextDocument::FindCaseSensitively)).isNull()) {
        QTextCursor fim = doc->find(QString(QChar(FechaCampo)), c, QTextDocument::FindCaseSensitively);
        if (fim.isNull()) break;
        c.setPosition(c.selectionStart());
        c.setPosition(fim.selectionEnd(), QTextCursor::KeepAnchor);
        QString valor = substituiTexto(c.selectedText(), valores, false);
        // insertText() would start a new paragraph at "\n"; a line separator keeps a value of
        // several lines inside the paragraph that holds the field.
        valor.replace(QLatin1Char('\n'), QChar::LineSeparator);
        c.insertText(valor);
    }
    // setDocument() takes no ownership either, so the document is released from the pointer and
    // made the browser's child, to be deleted with it.
    EdMensagem->setDocument(doc.release());
    EdMensagem->document()->setParent(EdMensagem);
}

// Adds the field menu, the subject's pop-up menu and the two buttons to the editor, and returns a
// further menu whose fields go into the document, for the caller to place. SendButton must already
// be in a horizontal layout, or the new buttons get no place in one.
QMenu* instalaCampos(TFEditor_Mail& ed, QMenu* menuInserir) {
    menuInserir->addSeparator();
    menuInserir->addMenu(menuCampos(ed, false));
    // A marker in the document: the characters typed after it are text again.
    QObject::connect(ed.edtexto, &QTextEdit::currentCharFormatChanged, &ed, [&ed](const QTextCharFormat& f) {
        // Setting the format raises this signal again, but the new format has no PropChave, so it
        // stops after one round.
        if (f.hasProperty(PropChave)) ed.edtexto->setCurrentCharFormat(semMarca(f));
    });
    // The subject's own pop-up menu offers the fields too.
    MarcasLinha::de(ed.EdAssunto);
    ed.EdAssunto->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ed.EdAssunto, &QWidget::customContextMenuRequested, &ed, [&ed](const QPoint& p) {
        // createStandardContextMenu() leaves the menu to its caller. exec() returns only when the
        // menu closes, so deleting it at the end of the handler is late enough.
        std::unique_ptr<QMenu> m(ed.EdAssunto->createStandardContextMenu());
        m->addSeparator();
        QMenu* campos = menuCampos(ed, false);
        // Under the pop-up menu the field menu is deleted with it, instead of one more staying on
        // the editor after each right click. The flags are passed along because setParent()
        // without them would strip its pop-up window type.
        campos->setParent(m.get(), campos->windowFlags());
        m->addMenu(campos);
        // AlvoCampo picks its target by focus, so the subject must have it before an entry is
        // chosen.
        ed.EdAssunto->setFocus();
        m->exec(ed.EdAssunto->mapToGlobal(p));
    });

    auto botao = [&ed](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, &ed);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setStatusTip(dica);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field
        // could then press one of these.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ver = botao("PreviewButton", QStringLiteral("Visualizar"),
                             QStringLiteral("Ver o e-mail como um destinatário o recebe."));
    QPushButton* teste =
        botao("TestButton", QStringLiteral("Enviar teste"),
              QStringLiteral(
                  "Enviar o e-mail uma vez ao seu próprio endereço, com os dados do primeiro destinatário."));
    QObject::connect(ver, &QPushButton::clicked, &ed, [&ed] {
        TFVisualizar_Email d(ed);
        d.exec();
    });
    QObject::connect(teste, &QPushButton::clicked, &ed, [&ed] { ed.enviaTeste(); });
    for (QHBoxLayout* l : ed.findChildren<QHBoxLayout*>()) {
        const int i = l->indexOf(ed.SendButton);
        if (i < 0) continue;
        // The right-hand button goes in first, while i is still SendButton's place. With
        // SendButton at 2, "Enviar teste" goes to 3; then "Visualizar" takes 2 and moves the
        // others to 3 and 4. The reverse order would put "Enviar teste" between the other two.
        l->insertWidget(i + 1, teste);
        l->insertWidget(i, ver);
        break;
    }
    return menuCampos(ed, true);
}

} // namespace compose
