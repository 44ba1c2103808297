#include "contacts/duplicates/duplicados.h"

#include "contacts/fr_contatos.h"
#include "contacts/transacao.h"
#include "data/forms/widgets.h"
#include "data/grid/entrada_suspensa.h"
#include "data/modules/modules.h"
#include "data/primeiro_uso.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/principal.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QTableWidget* tabela(const char* nome, const QString& acessivel, const QStringList& titulos, QWidget* pai) {
    auto* t = new QTableWidget(0, int(titulos.size()), pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setAccessibleName(acessivel);
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrows walk the cells.
    t->setTabKeyNavigation(false);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Rows of the comparison after the fields: what the merge keeps from both, shown, not chosen.
constexpr int kLinhasInformativas = 2;

} // namespace

TFDuplicados::TFDuplicados(Modulos& modulos, QWidget* parent) : QDialog(parent), m_modulos(modulos) {
    setObjectName(QStringLiteral("FDuplicados"));
    setWindowTitle(QStringLiteral("Localizar Duplicados"));
    resize(900, 600);
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    BtPesquisar = forms::botao("BtPesquisar", QStringLiteral("Pesquisar"),
                               QStringLiteral("Procurar contatos que parecem ser a mesma pessoa ou empresa"), this);
    PbProgresso = new QProgressBar(this);
    PbProgresso->setObjectName(QStringLiteral("PbProgresso"));
    PbProgresso->setAccessibleName(QStringLiteral("Progresso da pesquisa"));
    PbProgresso->setRange(0, 100);
    PbProgresso->setValue(0);
    LbSituacao = new QLabel(this);
    LbSituacao->setObjectName(QStringLiteral("LbSituacao"));
    topo->addWidget(BtPesquisar);
    topo->addWidget(PbProgresso, 1);
    topo->addWidget(LbSituacao, 1);
    raiz->addLayout(topo);

    auto* divisao = new QSplitter(Qt::Vertical, this);
    GridPares = tabela("GridPares", QStringLiteral("Possíveis duplicados"),
                       {QStringLiteral("Motivo"), QStringLiteral("Contato 1"), QStringLiteral("Contato 2")}, divisao);
    GridPares->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPares->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPares->setColumnWidth(0, 260);
    GridPares->setColumnWidth(1, 300);
    GridCampos = tabela("GridCampos", QStringLiteral("Comparação dos contatos"),
                        {QStringLiteral("Campo"), QStringLiteral("Contato 1"), QStringLiteral("Contato 2")}, divisao);
    GridCampos->setColumnWidth(0, 130);
    GridCampos->setColumnWidth(1, 360);
    GridCampos->setToolTip(QStringLiteral("Marque o valor que fica em cada campo; telefones e categorias dos "
                                          "dois contatos são todos mantidos, cada número uma vez."));
    divisao->addWidget(GridPares);
    divisao->addWidget(GridCampos);
    raiz->addWidget(divisao, 1);

    auto* base = new QHBoxLayout;
    BtMesclar = forms::botao("BtMesclar", QStringLiteral("Mesclar"),
                             QStringLiteral("Juntar os dois contatos em um, com os valores marcados"), this);
    BtNao_Duplicados = forms::botao("BtNao_Duplicados", QStringLiteral("Não são duplicados"),
                                    QStringLiteral("Não oferecer mais este par"), this);
    BtFechar = forms::botao("BtFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar esta janela"), this);
    base->addWidget(BtMesclar);
    base->addWidget(BtNao_Duplicados);
    base->addStretch(1);
    base->addWidget(BtFechar);
    raiz->addLayout(base);

    connect(BtPesquisar, &QPushButton::clicked, this, &TFDuplicados::BtPesquisarClick);
    connect(BtMesclar, &QPushButton::clicked, this, &TFDuplicados::BtMesclarClick);
    connect(BtNao_Duplicados, &QPushButton::clicked, this, &TFDuplicados::BtNao_DuplicadosClick);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridPares, &QTableWidget::currentCellChanged, this, [this](int linha) { mostraPar(linha); });
    connect(GridCampos, &QTableWidget::itemChanged, this, &TFDuplicados::escolhe);
    BtMesclar->setEnabled(false);
    BtNao_Duplicados->setEnabled(false);
}

void TFDuplicados::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window paints first; the search follows at once.
    if (!e->spontaneous()) QTimer::singleShot(0, this, [this] { BtPesquisarClick(); });
}

void TFDuplicados::BtPesquisarClick() {
    if (m_ocupado) return;
    m_ocupado = true;
    for (QPushButton* b : {BtPesquisar, BtMesclar, BtNao_Duplicados})
        b->setEnabled(false);
    GridPares->setRowCount(0);
    GridCampos->setRowCount(0);
    m_pares.clear();
    m_nomes.clear();
    PbProgresso->setValue(0);
    LbSituacao->setText(QStringLiteral("Pesquisando..."));
    QString erro;
    {
        // The window paints and shows the progress; clicks wait until the search ends.
        EntradaSuspensa suspensa;
        try {
            db::Transaction t(DmDB()->Db);
            m_pares = duplicados::localiza(t, [this](double f) {
                PbProgresso->setValue(int(f * 100));
                QCoreApplication::processEvents();
            }, &m_nomes);
            t.commit();
        } catch (const db::Error& e) {
            erro = e.text();
        }
    }
    PbProgresso->setValue(100);
    m_ajustando = true;
    GridPares->setRowCount(int(m_pares.size()));
    for (int i = 0; i < m_pares.size(); ++i) {
        const duplicados::Par& p = m_pares[i];
        GridPares->setItem(i, 0, new QTableWidgetItem(duplicados::textoMotivos(p.motivos)));
        GridPares->setItem(i, 1, new QTableWidgetItem(m_nomes.value(p.contato1)));
        GridPares->setItem(i, 2, new QTableWidgetItem(m_nomes.value(p.contato2)));
    }
    m_ajustando = false;
    LbSituacao->setText(m_pares.isEmpty() ? QStringLiteral("Nenhum possível duplicado encontrado.")
                                          : QString::number(m_pares.size()) + QStringLiteral(" par(es) encontrado(s)."));
    BtPesquisar->setEnabled(true);
    m_ocupado = false;
    if (!m_pares.isEmpty()) GridPares->setCurrentCell(0, 0);
    shell::Avisa_Se(!erro.isEmpty(), erro, nullptr, shell::MessageKind::Erro);
}

int TFDuplicados::parAtual() const {
    const int linha = GridPares->currentRow();
    return linha >= 0 && linha < m_pares.size() ? linha : -1;
}

void TFDuplicados::mostraPar(int linha) {
    if (m_ajustando) return;
    GridCampos->setRowCount(0);
    const bool ha = linha >= 0 && linha < m_pares.size();
    BtMesclar->setEnabled(ha && !m_ocupado);
    BtNao_Duplicados->setEnabled(ha && !m_ocupado);
    if (!ha) return;
    const duplicados::Par& p = m_pares[linha];
    const auto& campos = duplicados::camposMescla();
    QStringList tel1, tel2, cat1, cat2;
    try {
        db::Transaction t(DmDB()->Db);
        m_valores1 = duplicados::valoresDoContato(t, p.contato1);
        m_valores2 = duplicados::valoresDoContato(t, p.contato2);
        // Both as shown: the merge keeps what another station changes meanwhile, or refuses.
        contacts::GravadorContatos leitor(t);
        m_contato1 = leitor.le(p.contato1).value_or(contacts::Contato{});
        m_contato2 = leitor.le(p.contato2).value_or(contacts::Contato{});
        tel1 = duplicados::telefonesDoContato(t, p.contato1);
        tel2 = duplicados::telefonesDoContato(t, p.contato2);
        cat1 = duplicados::categoriasDoContato(t, p.contato1);
        cat2 = duplicados::categoriasDoContato(t, p.contato2);
        t.commit();
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    m_ajustando = true;
    GridCampos->setRowCount(int(campos.size()) + kLinhasInformativas);
    for (int i = 0; i < int(campos.size()); ++i) {
        const QString v1 = duplicados::textoDoCampo(campos[i], m_valores1);
        const QString v2 = duplicados::textoDoCampo(campos[i], m_valores2);
        GridCampos->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(campos[i].rotulo)));
        // Contact 1's value stays unless it is empty; differing notes keep both.
        const bool marca2 = v1.isEmpty() && !v2.isEmpty();
        const bool ambos = campos[i].juntaAmbos && !v1.isEmpty() && !v2.isEmpty() && v1 != v2;
        for (int c = 1; c <= 2; ++c) {
            auto* item = new QTableWidgetItem(c == 1 ? v1 : v2);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(ambos || (c == 2) == marca2 ? Qt::Checked : Qt::Unchecked);
            item->setToolTip(item->text());
            GridCampos->setItem(i, c, item);
        }
    }
    const int base = int(campos.size());
    const QString todos = QStringLiteral(" (todos ficam)");
    GridCampos->setItem(base, 0,
                        new QTableWidgetItem(QStringLiteral("Telefones (todos ficam, cada número uma vez)")));
    GridCampos->setItem(base, 1, new QTableWidgetItem(tel1.join(QStringLiteral("; "))));
    GridCampos->setItem(base, 2, new QTableWidgetItem(tel2.join(QStringLiteral("; "))));
    GridCampos->setItem(base + 1, 0, new QTableWidgetItem(QStringLiteral("Categorias") + todos));
    GridCampos->setItem(base + 1, 1, new QTableWidgetItem(cat1.join(QStringLiteral("; "))));
    GridCampos->setItem(base + 1, 2, new QTableWidgetItem(cat2.join(QStringLiteral("; "))));
    m_ajustando = false;
}

void TFDuplicados::escolhe(QTableWidgetItem* item) {
    if (m_ajustando || !item || item->column() < 1) return;
    const int linha = item->row();
    if (linha >= int(duplicados::camposMescla().size())) return;
    QTableWidgetItem* outro = GridCampos->item(linha, item->column() == 1 ? 2 : 1);
    if (!outro) return;
    m_ajustando = true;
    if (item->checkState() == Qt::Checked) {
        // One value per field; the notes may keep both.
        if (!duplicados::camposMescla()[size_t(linha)].juntaAmbos) outro->setCheckState(Qt::Unchecked);
    } else if (outro->checkState() != Qt::Checked) {
        // Some value always stays: unticking one ticks the other.
        outro->setCheckState(Qt::Checked);
    }
    m_ajustando = false;
}

QHash<QString, QVariant> TFDuplicados::valoresEscolhidos() const {
    QHash<QString, QVariant> r;
    const auto& campos = duplicados::camposMescla();
    for (int i = 0; i < int(campos.size()); ++i) {
        const bool um = GridCampos->item(i, 1)->checkState() == Qt::Checked;
        const bool dois = GridCampos->item(i, 2)->checkState() == Qt::Checked;
        for (const char* c : campos[i].colunas) {
            const QString col = QString::fromLatin1(c);
            if (um && dois)
                r.insert(col, m_valores1.value(col).toString().trimmed() + QLatin1Char('\n') +
                                  m_valores2.value(col).toString().trimmed());
            else
                r.insert(col, dois ? m_valores2.value(col) : m_valores1.value(col));
        }
    }
    return r;
}

void TFDuplicados::tiraPar(int linha) {
    m_ajustando = true;
    m_pares.removeAt(linha);
    GridPares->removeRow(linha);
    m_ajustando = false;
    LbSituacao->setText(QString::number(m_pares.size()) + QStringLiteral(" par(es) restante(s)."));
    const int proxima = qMin(linha, int(m_pares.size()) - 1);
    GridPares->setCurrentCell(proxima, 0);
    mostraPar(proxima);
}

void TFDuplicados::BtMesclarClick() {
    const int linha = parAtual();
    if (m_ocupado || linha < 0 || GridCampos->rowCount() == 0) return;
    const duplicados::Par p = m_pares[linha];
    const QHash<QString, QVariant> valores = valoresEscolhidos();
    if (!shell::Confirmar(
            QStringLiteral("Os contatos \"%1\" e \"%2\" serão mesclados em um só, com os valores "
                           "marcados e todos os telefones (cada número uma vez) e categorias dos "
                           "dois. Deseja continuar?")
                .arg(m_nomes.value(p.contato1), m_nomes.value(p.contato2)),
            nullptr, shell::Padrao::Nao))
        return;
    bool mudou = false;
    try {
        // On a failure both contacts stay exactly as they were.
        contacts::emTransacao(DmDB()->Db, [&](db::Transaction& t) {
            const contacts::Situacao s = duplicados::mescla(t, m_contato1, m_contato2, valores);
            mudou = s != contacts::Situacao::Gravado && s != contacts::Situacao::Mesclado;
            if (mudou)
                throw db::Error(
                    QStringLiteral("Outra estação alterou ou excluiu um dos contatos depois que eles "
                                   "foram mostrados aqui. Os valores foram lidos de novo: confira-os "
                                   "e mescle outra vez."));
        });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, QStringLiteral("Os contatos não foram mesclados.\r\r") + e.text(), nullptr,
                        shell::MessageKind::Erro);
        if (mudou) mostraPar(linha);
        return;
    }
    m_nomes.insert(p.contato1, valores.value(QStringLiteral("NOME")).toString().trimmed());
    // Pairs with the contact that went are gone too; the kept one shows its new name.
    for (int i = int(m_pares.size()) - 1; i >= 0; --i) {
        if (i == linha) continue;
        const duplicados::Par& q = m_pares[i];
        if (q.contato1 == p.contato2 || q.contato2 == p.contato2) {
            m_ajustando = true;
            m_pares.removeAt(i);
            GridPares->removeRow(i);
            m_ajustando = false;
        } else {
            for (int c = 1; c <= 2; ++c)
                if ((c == 1 ? q.contato1 : q.contato2) == p.contato1)
                    GridPares->item(i, c)->setText(m_nomes.value(p.contato1));
        }
    }
    for (int i = 0; i < m_pares.size(); ++i)
        if (m_pares[i].contato1 == p.contato1 && m_pares[i].contato2 == p.contato2) {
            tiraPar(i);
            break;
        }
    m_modulos.contexto.atualizaPagina();
    shell::Avisa_Se(true, QStringLiteral("Contatos mesclados com sucesso."), nullptr,
                    shell::MessageKind::Informacao);
}

void TFDuplicados::BtNao_DuplicadosClick() {
    const int linha = parAtual();
    if (m_ocupado || linha < 0) return;
    const duplicados::Par p = m_pares[linha];
    try {
        contacts::emTransacao(DmDB()->Db,
                              [&](db::Transaction& t) { duplicados::marcaNaoDuplicados(t, p.contato1, p.contato2); });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    tiraPar(linha);
}

namespace contacts {

void registerDuplicados() {
    contacts::addContactsPageExtension([](TFrContatos* page) {
        TFPrincipal* principal = FPrincipal();
        if (!principal) return;
        auto* menu = principal->findChild<QMenu*>(QStringLiteral("MiUtilitarios"));
        if (!menu || principal->findChild<QAction*>(QStringLiteral("MiLocalizar_Duplicados"))) return;
        auto* acao = new QAction(QStringLiteral("Localizar Duplicados"), principal);
        acao->setObjectName(QStringLiteral("MiLocalizar_Duplicados"));
        menu->addAction(acao);
        QObject::connect(acao, &QAction::triggered, principal, [principal] {
            static QPointer<TFDuplicados> janela;
            primeiroUso(janela, [principal] { return new TFDuplicados(*Dm(), principal); })->exec();
        });
        (void)page;
    });
}

} // namespace contacts
