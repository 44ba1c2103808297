/*
 * Builds the modal grid that settles a merge conflict by conflict, one row for each entry of
 * m_mescla.conflitos with the user's value, the other station's value and the original. Each row's
 * two radio buttons form their own group, and a click applies the pick to m_mescla at once through
 * contacts::escolhe. The same click then calls escolheu, which enables Gravar once no row is left
 * unanswered. The window itself writes nothing to storage: it ends accepted or rejected.
 */
#include "contacts/conflito_contato.h"

#include "data/forms/widgets.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A value on one line of the window: the notes may run to thousands of characters, and all of
// them stay in the tool tip and the description a screen reader reads.
constexpr int kMostrados = 80;

QString mostrado(const QString& valor) {
    // Line breaks and runs of blanks collapse first, so a value of blanks only also shows as
    // "(vazio)".
    QString s = valor.simplified();
    if (s.isEmpty()) return QStringLiteral("(vazio)");
    // The ellipsis counts toward the limit: 200 characters become 79 plus the ellipsis, while
    // exactly 80 stay whole.
    if (s.size() > kMostrados) s = s.left(kMostrados - 1) + QChar(0x2026);
    return s;
}

QLabel* titulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TFConflito_Contato::TFConflito_Contato(const contacts::Mescla& mescla, QWidget* parent)
    : QDialog(parent), m_mescla(mescla) {
    setObjectName(QStringLiteral("FConflito_Contato"));
    setWindowTitle(QStringLiteral("Contato alterado por outra estação"));
    setSizeGripEnabled(true);
    auto* raiz = new QVBoxLayout(this);
    auto* aviso =
        new QLabel(QStringLiteral("Outra estação alterou este contato depois que você o abriu, nos mesmos "
                                  "itens que você. Escolha, em cada linha, o valor que deve ficar; nada é "
                                  "gravado antes disso."),
                   this);
    aviso->setObjectName(QStringLiteral("LbAviso"));
    aviso->setWordWrap(true);
    raiz->addWidget(aviso);

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("SbConflitos"));
    area->setAccessibleName(QStringLiteral("Itens alterados pelas duas estações"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget(area);
    auto* g = new QGridLayout(conteudo);
    g->addWidget(titulo(QStringLiteral("Campo"), conteudo), 0, 0);
    g->addWidget(titulo(QStringLiteral("Seu valor"), conteudo), 0, 1);
    g->addWidget(titulo(QStringLiteral("Valor gravado por outra estação"), conteudo), 0, 2);
    g->addWidget(titulo(QStringLiteral("Valor original"), conteudo), 0, 3);
    for (int i = 0; i < m_mescla.conflitos.size(); ++i) {
        const contacts::Conflito& c = m_mescla.conflitos[i];
        const int linha = i + 1;
        g->addWidget(new QLabel(c.rotulo, conteudo), linha, 0, Qt::AlignTop);
        // All radio buttons share one parent, so without a group per row Qt would let only one be
        // checked in the whole grid.
        auto* grupo = new QButtonGroup(this);
        grupo->setExclusive(true);
        auto opcao = [&](const QString& valor, const QString& qual, int coluna) {
            auto* r = new QRadioButton(mostrado(valor), conteudo);
            r->setObjectName(QStringLiteral("Rb%1_%2")
                                 .arg(coluna == 1 ? QStringLiteral("Seu") : QStringLiteral("Outro"))
                                 .arg(i));
            // The button's text is just the value, so the accessible name adds the field and whose
            // value it is.
            r->setAccessibleName(c.rotulo + QStringLiteral(", ") + qual + QStringLiteral(": ") +
                                 mostrado(valor));
            r->setAccessibleDescription(valor);
            r->setToolTip(valor);
            // The column doubles as the button's id: 1 is the user's value, 2 the other station's.
            // The click handler relies on this.
            grupo->addButton(r, coluna);
            g->addWidget(r, linha, coluna, Qt::AlignTop);
            return r;
        };
        Seus << opcao(c.seu, QStringLiteral("seu valor"), 1);
        Outros << opcao(c.outro, QStringLiteral("valor gravado por outra estação"), 2);
        auto* original = new QLabel(mostrado(c.original), conteudo);
        original->setToolTip(c.original);
        original->setWordWrap(true);
        g->addWidget(original, linha, 3, Qt::AlignTop);
        // The index is captured by value because the handler runs long after the loop has ended.
        connect(grupo, &QButtonGroup::idClicked, this, [this, i](int coluna) {
            contacts::escolhe(m_mescla, i, coluna == 1);
            escolheu();
        });
        m_grupos << grupo;
    }
    // The empty row below the last conflict takes the spare height; with 3 conflicts that is row
    // 4.
    g->setRowStretch(int(m_mescla.conflitos.size()) + 1, 1);
    for (int c = 1; c <= 3; ++c)
        g->setColumnStretch(c, 1);
    area->setWidget(conteudo);
    raiz->addWidget(area, 1);

    auto* base = new QHBoxLayout;
    base->addStretch(1);
    BtGravar = forms::botao("BtGravar", QStringLiteral("Gravar"),
                            QStringLiteral("Grava o contato com os valores escolhidos"), this);
    BtCancelar = forms::botao("BtCancelar", QStringLiteral("Cancelar"),
                              QStringLiteral("Volta ao cadastro sem gravar nada"), this);
    base->addWidget(BtGravar);
    base->addWidget(BtCancelar);
    raiz->addLayout(base);
    // Picks are already in m_mescla by now, and Cancelar does not undo them, so the dialog's
    // result must decide whether they count.
    connect(BtGravar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
    BtGravar->setEnabled(false);
    BtCancelar->setDefault(true);
    // Three conflicts give a height of 290; from ten on (570) the 560 cap applies and the area
    // scrolls.
    resize(820, qMin(560, 170 + 40 * int(m_mescla.conflitos.size())));
}

// Relies on checkedId returning -1 for a group with nothing checked; one such row keeps Gravar
// disabled.
void TFConflito_Contato::escolheu() {
    bool todas = true;
    for (QButtonGroup* g : m_grupos)
        todas = todas && g->checkedId() != -1;
    BtGravar->setEnabled(todas);
}
