#include "contacts/fr_descadastros.h"

#include "contacts/descadastros_acoes.h"
#include "contacts/descadastros_arquivo.h"
#include "data/primeiro_uso.h"
#include "shell/messages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace contacts {

namespace {
QPushButton* botao(const char* nome, const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFDescadastros::TFDescadastros(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FDescadastros"));
    setWindowTitle(QStringLiteral("Descadastros"));
    resize(640, 420);
    auto* col = new QVBoxLayout(this);

    auto* busca = new QHBoxLayout;
    auto* lb = new QLabel(QStringLiteral("&Pesquisar:"), this);
    EdPesquisa = new QLineEdit(this);
    EdPesquisa->setObjectName(QStringLiteral("EdPesquisa"));
    lb->setBuddy(EdPesquisa);
    BtPesquisar = botao("BtPesquisar", QStringLiteral("Pesquisar"), this);
    busca->addWidget(lb);
    busca->addWidget(EdPesquisa, 1);
    busca->addWidget(BtPesquisar);
    col->addLayout(busca);

    Grid = new QTableWidget(0, 4, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Endereços descadastrados"));
    // Tab goes on to the next control; the arrows walk the cells.
    Grid->setTabKeyNavigation(false);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("E-mail"), QStringLiteral("Data"), QStringLiteral("Motivo"), QStringLiteral("Estação")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setVisible(false);
    col->addWidget(Grid, 1);
    LbTotal = new QLabel(this);
    LbTotal->setObjectName(QStringLiteral("LbTotal"));
    col->addWidget(LbTotal);

    auto* inclui = new QHBoxLayout;
    auto* lbEmail = new QLabel(QStringLiteral("&E-mail:"), this);
    EdEmail = new QLineEdit(this);
    EdEmail->setObjectName(QStringLiteral("EdEmail"));
    lbEmail->setBuddy(EdEmail);
    BtIncluir = botao("BtIncluir", QStringLiteral("&Incluir"), this);
    inclui->addWidget(lbEmail);
    inclui->addWidget(EdEmail, 1);
    inclui->addWidget(BtIncluir);
    col->addLayout(inclui);

    auto* botoes = new QHBoxLayout;
    BtImportar = botao("BtImportar", QStringLiteral("I&mportar Arquivo..."), this);
    BtExcluir = botao("BtExcluir", QStringLiteral("E&xcluir"), this);
    BtFechar = botao("BtFechar", QStringLiteral("&Fechar"), this);
    botoes->addWidget(BtImportar);
    botoes->addWidget(BtExcluir);
    botoes->addStretch(1);
    botoes->addWidget(BtFechar);
    col->addLayout(botoes);

    connect(BtPesquisar, &QPushButton::clicked, this, &TFDescadastros::Atualiza_Lista);
    connect(EdPesquisa, &QLineEdit::returnPressed, this, &TFDescadastros::Atualiza_Lista);
    connect(BtIncluir, &QPushButton::clicked, this, &TFDescadastros::BtIncluirClick);
    connect(EdEmail, &QLineEdit::returnPressed, this, &TFDescadastros::BtIncluirClick);
    connect(BtImportar, &QPushButton::clicked, this, &TFDescadastros::BtImportarClick);
    connect(BtExcluir, &QPushButton::clicked, this, &TFDescadastros::BtExcluirClick);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFDescadastros::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Atualiza_Lista();
    EdPesquisa->setFocus();
}

void TFDescadastros::Atualiza_Lista() {
    db::Database* db = descadastro::base();
    std::vector<descadastro::Entrada> entradas;
    try {
        if (db) entradas = descadastro::lista(*db, EdPesquisa->text());
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), EdPesquisa, shell::MessageKind::Erro);
    }
    Grid->setRowCount(int(entradas.size()));
    for (int r = 0; r < int(entradas.size()); ++r) {
        const descadastro::Entrada& e = entradas[size_t(r)];
        const QStringList valores{e.email, e.data.toString(QStringLiteral("dd/MM/yyyy HH:mm")), e.motivo, e.estacao};
        for (int c = 0; c < valores.size(); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(valores[c]));
    }
    Grid->resizeColumnToContents(0);
    Grid->resizeColumnToContents(1);
    if (!entradas.empty()) Grid->selectRow(0);
    LbTotal->setText(QStringLiteral("%1 endereço(s)").arg(entradas.size()));
}

void TFDescadastros::BtIncluirClick() {
    db::Database* db = descadastro::base();
    const QString email = descadastro::normaliza(EdEmail->text());
    const QString invalido = descadastro::motivoInvalido(email);
    if (!db || shell::Avisa_Se(!invalido.isEmpty(), invalido, EdEmail, shell::MessageKind::Informacao))
        return;
    try {
        if (!descadastro::adiciona(*db, email, descadastro::MotivoPedido, descadastro::estacao()))
            shell::Avisa_Se(true, QStringLiteral("Este endereço já está nos descadastros."), EdEmail,
                            shell::MessageKind::Informacao);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), EdEmail, shell::MessageKind::Erro);
        return;
    }
    EdEmail->clear();
    Atualiza_Lista();
}

void TFDescadastros::BtExcluirClick() {
    db::Database* db = descadastro::base();
    const int r = Grid->currentRow();
    if (!db || shell::Avisa_Se(r < 0 || !Grid->item(r, 0),
                               QStringLiteral("Selecione o endereço que deseja excluir."), Grid,
                               shell::MessageKind::Informacao))
        return;
    const QString email = Grid->item(r, 0)->text();
    if (!shell::Confirmar(
            QStringLiteral("Deseja excluir %1 dos descadastros? O endereço voltará a receber e-mails.")
                .arg(email),
            Grid, shell::Padrao::Nao))
        return;
    try {
        descadastro::remove(*db, email);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), Grid, shell::MessageKind::Erro);
    }
    Atualiza_Lista();
}

void TFDescadastros::BtImportarClick() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Importar Descadastros"), QString(),
        QStringLiteral("Arquivos de texto (*.txt *.csv);;Todos os arquivos (*)"));
    if (!path.isEmpty()) importaArquivo(path);
}

int TFDescadastros::importaArquivo(const QString& path) {
    descadastro::EnderecosDoArquivo lidos;
    QString erro;
    if (shell::Avisa_Se(!descadastro::enderecosDoArquivo(path, lidos, erro),
                        QStringLiteral("Não foi possível ler o arquivo %1.\r%2").arg(path, erro), BtImportar,
                        shell::MessageKind::Erro))
        return 0;
    const QStringList& enderecos = lidos.enderecos;
    if (shell::Avisa_Se(enderecos.isEmpty(),
                        QStringLiteral("O arquivo %1 não tem endereços de e-mail.").arg(path), BtImportar,
                        shell::MessageKind::Informacao))
        return 0;
    QList<descadastro::Pedido> pedidos;
    for (const QString& e : enderecos)
        pedidos << descadastro::Pedido{e, descadastro::MotivoImportado};
    // What stood where an address was expected is shown as left out.
    for (const QString& e : lidos.naoEnderecos)
        pedidos << descadastro::Pedido{e, descadastro::MotivoImportado};
    const int n = descadastro::adicionaComConfirmacao(
        pedidos, QStringLiteral("Deseja incluir nos descadastros os %1 endereço(s) abaixo?").arg(enderecos.size()),
        false, BtImportar);
    Atualiza_Lista();
    if (n >= 0)
        shell::Avisa_Se(true, QStringLiteral("%1 endereço(s) incluído(s) nos descadastros.").arg(n),
                        BtImportar, shell::MessageKind::Informacao);
    return n < 0 ? 0 : n;
}

TFDescadastros* FDescadastros() {
    static QPointer<TFDescadastros> janela;
    return primeiroUso(janela, [] { return new TFDescadastros; });
}

void MiDescadastrosClick() {
    FDescadastros()->exec();
}

} // namespace contacts
