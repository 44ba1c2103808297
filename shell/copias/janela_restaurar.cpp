/*
 * Restores a backup into a provisional database, asks the user whether to put it in use, and
 * leaves an order for the swap that the next start of the program reads. The dialog lists the
 * copies of the folder; a chosen row and a file picked by hand both end in restaura, which locks
 * the buttons and calls restauraEReinicia. That function looks for other connections before the
 * restore and again after the question, and the working database is not replaced by the code here.
 */
#include "shell/copias/janela_restaurar.h"

#include "data/forms/widgets.h"
#include "shell/config_file.h"
#include "shell/copias/copias.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString numero(qint64 n) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

std::function<void()>& reinicioDeTeste() {
    static std::function<void()> f;
    return f;
}

} // namespace

namespace copias {

namespace testing {
void setReinicio(std::function<void()> reinicio) {
    reinicioDeTeste() = std::move(reinicio);
}
} // namespace testing

// A function set by a test takes the place of the restart; without it and without a main window
// the call does nothing.
void reinicia() {
    if (reinicioDeTeste()) {
        reinicioDeTeste()();
        return;
    }
    if (TFPrincipal* principal = FPrincipal()) principal->Reinicia();
}

// Each name brings its own leading \r, so two stations give two lines under a blank one. The
// message code turns \r into line breaks for display.
QString msgConectados(const QStringList& conectados) {
    QString lista;
    for (const QString& c : conectados)
        lista += QStringLiteral("\r   » ") + c;
    return QStringLiteral(
               "A base de dados não pode ser substituída enquanto outras estações estão conectadas "
               "a ela:\r%1\r\rPeça que fechem o Listavo e tente de novo.")
        .arg(lista);
}

// Who else is connected now, as the program's connection sees it; the error, when it cannot tell.
static bool ninguemMais() {
    TDmDB* dm = DmDB();
    // With no open connection there is nobody to ask, so the answer is yes; the start that does
    // the swap reports connected stations on its own.
    if (!dm || !dm->Db.connected()) return true;
    try {
        const QStringList outros = db::outrasConexoes(dm->Db);
        // Avisa_Se hands back its condition, so an empty list shows nothing and gives true.
        return !shell::Avisa_Se(!outros.isEmpty(), msgConectados(outros), nullptr, shell::MessageKind::Aviso);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        // Not being able to tell counts as somebody being there.
        return false;
    }
}

// Runs in a fixed order: refusals that cost little, the restore beside the working database, the
// question with the real row counts, a second look at the connections, the order on disk, the
// restart. The restart comes last because the next start finds its work only through that order.
bool restauraEReinicia(const QString& arquivo, const QString& descricao, const QString& pergunta,
                       const std::function<void(int)>& mostra, bool apagaSubstituida) {
    TFPrincipal* principal = FPrincipal();
    if (!principal) return false;
    if (shell::Avisa_Se(Copiador::instancia().rodando(),
                        QStringLiteral("Espere terminar a cópia de segurança que está sendo feita."), nullptr,
                        shell::MessageKind::Informacao))
        return false;
    if (!ninguemMais()) return false;
    const Estacao e = estacao(*principal);
    // Shared with the job's function, which fills it in; it is read here only after espera
    // returns.
    auto r = std::make_shared<Restauracao>();
    Trabalho trabalho;
    QObject::connect(&trabalho, &Trabalho::andamento, [&mostra](int, int m) {
        if (mostra) mostra(m);
    });
    trabalho.inicia([e, arquivo, r](const Andamento& andamento) {
        *r = restauraAoLado(e.base, e.pastaDados, e.login, arquivo,
                            QString::fromLatin1(shell::kDatabaseVersion), andamento);
    });
    trabalho.espera();
    if (shell::Avisa_Se(!r->ok, r->erro, nullptr, shell::MessageKind::Erro)) return false;

    // Prepared before the question, because the text names the file the current database would be
    // kept as.
    const Troca troca = preparaTroca(e.base, e.pastaDados, *r, descricao);
    QString conteudo = QStringLiteral("%1 contatos").arg(numero(r->contatos));
    // A table missing from the counts leaves its words out, while one present with no rows still
    // shows 0. With 1500 contacts, 12 categories and no other table counted, the text reads "1.500
    // contatos, 12 categorias".
    if (r->linhas.contains(QStringLiteral("CATEGORIAS")))
        conteudo +=
            QStringLiteral(", %1 categorias").arg(numero(r->linhas.value(QStringLiteral("CATEGORIAS"))));
    if (r->linhas.contains(QStringLiteral("CONTATOS_TELEFONES")))
        conteudo += QStringLiteral(", %1 telefones")
                        .arg(numero(r->linhas.value(QStringLiteral("CONTATOS_TELEFONES"))));
    if (r->linhas.contains(QStringLiteral("DESCADASTROS")))
        conteudo += QStringLiteral(", %1 endereços descadastrados")
                        .arg(numero(r->linhas.value(QStringLiteral("DESCADASTROS"))));
    const QString destino =
        apagaSubstituida
            ? QStringLiteral(
                  "A base atual será apagada (sobrescrita e removida); a cópia fica na pasta de cópias.")
            : QStringLiteral("A base atual será guardada como %1.")
                  .arg(QFileInfo(troca.guardadaArquivo).fileName());
    // The three values go in with one arg call, so a percent sign in a file name is not taken for
    // a placeholder. pergunta is joined outside that call and is not scanned either.
    const QString texto = (pergunta.isEmpty() ? QString() : pergunta + QStringLiteral("\r\r")) +
                          QStringLiteral("A %1 tem %2.\r\rSubstituir a base de dados atual por ela? %3\r\rO "
                                         "Listavo será fechado e aberto de novo para isso.")
                              .arg(descricao, conteudo, destino);
    const bool sim = shell::Confirmar(texto, nullptr);
    // Asked again: a station may have opened the database while the user read the question.
    if (!sim || !ninguemMais()) {
        // The provisional database is of no use without an order, so it is discarded here and when
        // the order cannot be written.
        descarta(*r, e.login);
        return false;
    }
    Troca pedido = troca;
    // Lets the next start recognise this process and wait for it to end before the swap.
    pedido.processo = QCoreApplication::applicationPid();
    pedido.apagaGuardada = apagaSubstituida;
    if (shell::Avisa_Se(
            !gravaPedido(e.pedido, pedido),
            QStringLiteral("Não foi possível gravar o pedido de restauração em %1.").arg(e.pedido), nullptr,
            shell::MessageKind::Erro)) {
        descarta(*r, e.login);
        return false;
    }
    reinicia();
    return true;
}

} // namespace copias

// ---------------------------------------------------------------------------------------------

TFRestaurar::TFRestaurar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRestaurar_Copia"));
    setWindowTitle(QStringLiteral("Restaurar Cópia"));
    resize(640, 400);
    auto* raiz = new QVBoxLayout(this);
    LbPasta = new QLabel(this);
    LbPasta->setObjectName(QStringLiteral("LbPasta"));
    LbPasta->setWordWrap(true);
    raiz->addWidget(LbPasta);
    GrCopias = new QTableWidget(0, 3, this);
    GrCopias->setObjectName(QStringLiteral("GrCopias"));
    GrCopias->setAccessibleName(QStringLiteral("Cópias de segurança"));
    GrCopias->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Contatos"), QStringLiteral("Arquivo")});
    GrCopias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list; the arrows walk its rows.
    GrCopias->setTabKeyNavigation(false);
    GrCopias->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrCopias->setSelectionMode(QAbstractItemView::SingleSelection);
    GrCopias->verticalHeader()->hide();
    GrCopias->horizontalHeader()->setStretchLastSection(true);
    GrCopias->setColumnWidth(0, 130);
    GrCopias->setColumnWidth(1, 100);
    // Alt+C, from the & in the texts recarrega sets, moves the focus to the list through this
    // link.
    LbPasta->setBuddy(GrCopias);
    raiz->addWidget(GrCopias, 1);
    copias::poeAndamento(raiz, QStringLiteral("Andamento da restauração"), PbAndamento, LbSituacao);
    auto* botoes = new QHBoxLayout;
    BtArquivo = forms::botao("BtArquivo", QStringLiteral("&Outro Arquivo..."),
                             QStringLiteral("Restaurar uma cópia de outra pasta (um arquivo .fbk)"), this);
    BtRestaurar =
        forms::botao("BtRestaurar", QStringLiteral("&Restaurar"),
                     QStringLiteral("Restaurar a cópia escolhida no lugar da base de dados atual"), this);
    BtFechar = forms::botao("BtFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar esta janela"), this);
    botoes->addWidget(BtArquivo);
    botoes->addStretch(1);
    botoes->addWidget(BtRestaurar);
    botoes->addWidget(BtFechar);
    raiz->addLayout(botoes);
    connect(BtRestaurar, &QPushButton::clicked, this, &TFRestaurar::BtRestaurarClick);
    connect(BtArquivo, &QPushButton::clicked, this, &TFRestaurar::BtArquivoClick);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row goes the same way as the button, even while the button is disabled.
    connect(GrCopias, &QTableWidget::cellActivated, this, [this] { BtRestaurarClick(); });
}

void TFRestaurar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    recarrega();
}

// Row i of the table stands for m_copias[i], and BtRestaurarClick depends on it, so the two have
// to be filled together and in the same order; sorting the table alone would restore the wrong
// copy.
void TFRestaurar::recarrega() {
    TFPrincipal* principal = FPrincipal();
    if (!principal) return;
    const copias::Estacao e = copias::estacao(*principal);
    const QString pasta = copias::pastaDasCopias(e, copias::leAjustes(e.ajustes));
    m_copias = copias::lista(pasta);
    LbPasta->setText(m_copias.isEmpty()
                         ? QStringLiteral("Nenhuma &cópia na pasta %1.").arg(QDir::toNativeSeparators(pasta))
                         : QStringLiteral("&Cópias da pasta %1:").arg(QDir::toNativeSeparators(pasta)));
    GrCopias->setRowCount(int(m_copias.size()));
    for (int i = 0; i < m_copias.size(); ++i) {
        const copias::Copia& c = m_copias[i];
        GrCopias->setItem(i, 0, new QTableWidgetItem(copias::dataHora(c.feitaEm)));
        auto* contatos = new QTableWidgetItem(c.contatos >= 0 ? numero(c.contatos) : QStringLiteral("?"));
        contatos->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrCopias->setItem(i, 1, contatos);
        GrCopias->setItem(i, 2, new QTableWidgetItem(QFileInfo(c.arquivo).fileName()));
    }
    if (!m_copias.isEmpty()) GrCopias->selectRow(0);
    BtRestaurar->setEnabled(!m_copias.isEmpty());
}

// currentRow is -1 when no row is current; with 3 copies, only 0 to 2 pass. A refusal puts the
// focus on the list.
void TFRestaurar::BtRestaurarClick() {
    const int linha = GrCopias->currentRow();
    if (shell::Avisa_Se(linha < 0 || linha >= m_copias.size(),
                        QStringLiteral("Escolha a cópia que será restaurada."), GrCopias,
                        shell::MessageKind::Informacao))
        return;
    const copias::Copia& c = m_copias[linha];
    restaura(c.arquivo, QStringLiteral("cópia de %1").arg(copias::dataHora(c.feitaEm)));
}

void TFRestaurar::BtArquivoClick() {
    const QString arquivo =
        QFileDialog::getOpenFileName(this, QStringLiteral("Restaurar Cópia"), QString(),
                                     QStringLiteral("Cópias de segurança (*.fbk);;Todos os arquivos (*)"));
    if (arquivo.isEmpty()) return;
    // The file need not be one of m_copias, so its date is asked for by path.
    const copias::Copia c = copias::descreve(arquivo);
    restaura(
        arquivo,
        QStringLiteral("cópia %1, de %2").arg(QFileInfo(arquivo).fileName(), copias::dataHora(c.feitaEm)));
}

// Both entries meet here. m_ocupada stops a second restore that starts while the first still runs:
// the list stays enabled, and an activated row calls BtRestaurarClick without the button.
void TFRestaurar::restaura(const QString& arquivo, const QString& descricao) {
    if (m_ocupada) return;
    const QScopedValueRollback<bool> ocupada(m_ocupada, true);
    for (QPushButton* b : {BtRestaurar, BtArquivo, BtFechar})
        b->setEnabled(false);
    LbSituacao->setText(QStringLiteral("Restaurando a %1 numa base provisória...").arg(descricao));
    PbAndamento->setValue(0);
    const bool reiniciando =
        copias::restauraEReinicia(arquivo, descricao, QString(), [this](int m) { PbAndamento->setValue(m); });
    for (QPushButton* b : {BtArquivo, BtFechar})
        b->setEnabled(true);
    // Goes back by the list, not simply to enabled: with no copies in the folder it stays off.
    BtRestaurar->setEnabled(!m_copias.isEmpty());
    PbAndamento->setValue(0);
    LbSituacao->setText(reiniciando ? QStringLiteral("O Listavo será aberto de novo com a cópia restaurada.")
                                    : QString());
    if (reiniciando) accept();
}
