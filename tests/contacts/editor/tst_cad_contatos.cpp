// The contact editor through its real window, against a real database: telephones and links
// held by the window until the contact is confirmed, the three modes, the main telephone, the
// questions, and a second station changing, deleting and holding what this one has open.
#include "contacts/cad_categorias.h"
#include "contacts/cad_contatos.h"
#include "contacts/conflito_contato.h"
#include "contacts/doc_edit.h"
#include "data/forms/form_util.h"
#include "data/grid/date_edit.h"
#include "data/grid/db_grid.h"
#include "data/grid/lookup_combo.h"
#include "shell/accessibility.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "support/station.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

namespace {

const QString kSucesso = QStringLiteral("Cadastrado efetuado com sucesso.");
const QString kExcluir = QStringLiteral("Você realmente deseja excluir este registro?");
const QString kNomeDup = QStringLiteral("Nome já existente. Deseja duplicá-lo?");
const QString kEmailDup = QStringLiteral("E-mail já existente. Deseja duplicá-lo?");
const QString kSalvar = QStringLiteral("Deseja salvar as alterações?");

} // namespace

class TstCadContatos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void janela_e_acessibilidade();
    void novo_confirma_rechaveia_e_limpa();
    void so_teclado();
    void novo_cancelado_nada_fica_data();
    void novo_cancelado_nada_fica();
    void campos_gravados_e_relidos();
    void cnpj_com_letras();
    void obs_ate_8000_caracteres();
    void valor_mais_longo_que_o_campo();
    void nome_em_branco();
    void data_impossivel();
    void telefone_sem_numero_ou_tipo();
    void telefone_principal();
    void enter_em_tipo_e_categoria();
    void alterar_cancelado_mantem_telefone_excluido();
    void alterar_confirmado_grava_filhos();
    void duplicar_trabalha_nas_copias();
    void duplicar_cancelado_nao_deixa_copias();
    void perguntas_de_duplicidade_data();
    void perguntas_de_duplicidade();
    void cnpj_errado_nao_confirma();
    void cpf_cnpj_guardado_data();
    void cpf_cnpj_guardado();
    void outra_estacao_segura_o_contato();
    void outra_estacao_segura_o_telefone();
    void conflito_pela_janela_data();
    void conflito_pela_janela();
    void excluido_em_outra_estacao_data();
    void excluido_em_outra_estacao();
    void fechar_com_alteracoes_data();
    void fechar_com_alteracoes();
    void nova_categoria_pelo_editor();
    void telefone_na_lista_ao_confirmar_data();
    void telefone_na_lista_ao_confirmar();

private:
    // The window in a mode, shown without blocking (the modal loop is the test's own).
    TFCad_Contatos* abre(bool modoInserir, bool registroNovo, int codigo, const QString& texto);
    TFCad_Contatos* abreDuplicar(int origem);
    void fecha(TFCad_Contatos* w);
    void adicionaTelefone(TFCad_Contatos* w, const QString& ddd, const QString& numero, int tipo);
    void adicionaCategoria(TFCad_Contatos* w, int categoria);
    // Committed data, read by another attachment (another station).
    int conta(const QString& sql);
    QVariant valor(const QString& sql);
    int insereContato(const QString& nome, const QString& email = QString());
    int insereTelefone(int contato, const QString& numero, bool principal);
    int insereCategoria(const QString& nome);
    void vincula(int contato, int categoria);
    // Another station changes the contact's row and commits.
    void outraEstacaoGrava(int contato, const QString& sets);
    // Runs `acao` on the conflict window as soon as it shows over the editor.
    void naJanelaDeConflito(std::function<void(TFConflito_Contato*)> acao);
    void escolhe(QRadioButton* opcao);
    QStringList textos() const;

    std::unique_ptr<station::Station> m_st;
    std::unique_ptr<db::Database> m_outra;
    std::unique_ptr<db::Transaction> m_leitura;
    int m_atualizacoes = 0;
    QList<shell::ShownMessage>& msgs() { return m_st->messages; }
    int m_celular = 0, m_fax = 0;
    int m_catA = 0, m_catB = 0;
};

// ---- fixture ----

void TstCadContatos::initTestCase() {
    testdb::useBuildEngine();
    m_st = std::make_unique<station::Station>();
    connect(m_st->atualizarListas(), &QAction::triggered, this, [this] { ++m_atualizacoes; });
    m_outra = m_st->base().attach();
    m_leitura = std::make_unique<db::Transaction>(*m_outra);
    m_celular = valor(QStringLiteral("select cod_tipo from tipos_telefones where nome='Celular'")).toInt();
    m_fax = valor(QStringLiteral("select cod_tipo from tipos_telefones where nome='Fax'")).toInt();
    QVERIFY(m_celular > 0 && m_fax > 0);
    m_catA = insereCategoria(QStringLiteral("Amigos"));
    m_catB = insereCategoria(QStringLiteral("Clientes"));
}

void TstCadContatos::init() {
    m_st->messages.clear();
    m_st->answers.clear();
    m_st->choices.clear();
    m_atualizacoes = 0;
}

void TstCadContatos::cleanup() {
    m_st->choices = {shell::Answer::Nao};
    if (Cad_Contatos()->isVisible()) Cad_Contatos()->close();
    m_st->choices.clear();
    // Nothing may stay behind under the new-contact key.
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=0")), 0);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=0")), 0);
}

void TstCadContatos::cleanupTestCase() {
    m_leitura.reset();
    m_outra.reset();
    m_st.reset();
}

TFCad_Contatos* TstCadContatos::abre(bool modoInserir, bool registroNovo, int codigo, const QString& texto) {
    TFCad_Contatos* w = Cad_Contatos();
    w->Carrega_Campos(false, modoInserir, registroNovo, codigo, texto);
    w->open();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w, 10000)) qWarning("janela não ficou ativa");
    return w;
}

TFCad_Contatos* TstCadContatos::abreDuplicar(int origem) {
    TFCad_Contatos* w = Cad_Contatos();
    w->Carrega_Campos(false, false, true, origem, QStringLiteral("Duplicar"));
    w->open();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w, 10000)) qWarning("janela não ficou ativa");
    return w;
}

void TstCadContatos::fecha(TFCad_Contatos* w) {
    // What was typed and not saved is dropped: "Não" when the question comes.
    m_st->choices = {shell::Answer::Nao};
    QTest::mouseClick(w->BtVoltar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    m_st->choices.clear();
}

void TstCadContatos::adicionaTelefone(TFCad_Contatos* w, const QString& ddd, const QString& numero,
                                      int tipo) {
    w->EdDDD_DDI->setText(ddd);
    w->EdTelefone->setText(numero);
    w->EdTipo->setKeyValue(tipo);
    QTest::mouseClick(w->BtAdicionar_Telefone, Qt::LeftButton);
}

void TstCadContatos::adicionaCategoria(TFCad_Contatos* w, int categoria) {
    w->EdCategoria->setKeyValue(categoria);
    QTest::mouseClick(w->BtAdicionar, Qt::LeftButton);
}

int TstCadContatos::conta(const QString& sql) {
    return valor(sql).toInt();
}

QVariant TstCadContatos::valor(const QString& sql) {
    db::Query q(*m_leitura, sql);
    q.open();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.close();
    m_leitura->commit();
    return v;
}

int TstCadContatos::insereContato(const QString& nome, const QString& email) {
    return m_st->addContact(nome, email);
}

int TstCadContatos::insereTelefone(int contato, const QString& numero, bool principal) {
    m_st->addPhone(contato, numero, principal);
    return conta(
        QStringLiteral("select max(cod_telefone) from contatos_telefones where cod_contato=%1").arg(contato));
}

int TstCadContatos::insereCategoria(const QString& nome) {
    return m_st->addCategory(nome);
}

void TstCadContatos::vincula(int contato, int categoria) {
    m_st->link(contato, categoria);
}

QStringList TstCadContatos::textos() const {
    QStringList out;
    for (const auto& m : m_st->messages)
        out << m.text;
    return out;
}

// ---- tests ----

void TstCadContatos::janela_e_acessibilidade() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Cadastro de Contatos"));
    QCOMPARE(w->size(), QSize(614, 471));
    QCOMPARE(w->PageControl->currentWidget(), w->TsDados);
    QCOMPARE(w->BtConfirmar->text(), QStringLiteral("Inserir"));
    QVERIFY(w->EdForma_Tratamento->hasFocus());
    QCOMPARE(shell::accessibilityProblems(w).join(" | "), QString());
    // Each field is named by its label's text.
    for (auto [campo, nome] :
         std::initializer_list<std::pair<QWidget*, const char*>>{{w->EdNome, "Nome:"},
                                                                 {w->EdEmail, "E-mail:"},
                                                                 {w->EdCNPJ_CPF, "CNPJ/CPF:"},
                                                                 {w->EdData_Aniversario, "Data Nasc.:"},
                                                                 {w->EdTipo, "Tipo:"},
                                                                 {w->EdCategoria, "Categoria:"}})
        QCOMPARE(campo->accessibleName(), QString::fromUtf8(nome));
    QCOMPARE(w->EdNome->maxLength(), 60);
    QCOMPARE(w->EdDados_Bancarios->maxLength(), 119);
    QCOMPARE(w->EdCep->maxLength(), 9);
    QCOMPARE(w->EdEstado->maxLength(), 2);
    // Enter moves one field on, also after a second opening (prepared only once).
    QTest::keyClick(w->EdForma_Tratamento, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(w->EdNome->hasFocus(), 10000);
    fecha(w);
    w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClick(w->EdForma_Tratamento, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(w->EdNome->hasFocus(), 10000);
    QTest::keyClick(w->EdNome, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(w->EdEmail->hasFocus(), 10000);
    // Ctrl+T goes to the next tab; focusing a field brings its tab back.
    QTest::keyClick(w->EdEmail, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w->PageControl->currentWidget(), w->TsCategorias);
    forms::Focus_Component(w->EdNome);
    QCOMPARE(w->PageControl->currentWidget(), w->TsDados);
    // The focused field is painted pale yellow, the others keep the window colour.
    QTRY_VERIFY_WITH_TIMEOUT(w->EdNome->hasFocus(), 10000);
    QCOMPARE(w->EdNome->palette().color(QPalette::Base), QColor(255, 255, 234));
    QVERIFY(w->EdEmail->palette().color(QPalette::Base) != QColor(255, 255, 234));
    // Moved away, the window keeps 150 pixels on screen and its top on the screen.
    const QSize tela = QGuiApplication::primaryScreen()->size();
    w->move(tela.width() + 500, -300);
    QTRY_VERIFY_WITH_TIMEOUT(w->x() <= tela.width() - 150 && w->y() >= 0, 10000);
    // Escape closes.
    QTest::keyClick(w->EdNome, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
}

void TstCadContatos::novo_confirma_rechaveia_e_limpa() {
    const int antes = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QCOMPARE(w->Codigo, 0);
    QTest::keyClicks(w->EdNome, QStringLiteral("Rechaveado Silva"));
    adicionaTelefone(w, QStringLiteral("11"), QStringLiteral("5555-0001"), m_celular);
    adicionaTelefone(w, QString(), QStringLiteral("5555-0002"), m_fax);
    adicionaCategoria(w, m_catA);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    QVERIFY(w->EdTelefone->text().isEmpty());
    QCOMPARE(w->EdTipo->keyValue(), -1);
    // Another station sees none of it yet.
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=0")), 0);

    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    const int novo = conta(QStringLiteral("select cod_contato from contatos where nome='Rechaveado Silva'"));
    QVERIFY(novo > 0);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), antes + 1);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(novo)),
             2);
    QCOMPARE(valor(QStringLiteral("select principal from contatos_telefones where telefone='5555-0001'"))
                 .toString(),
             QStringLiteral("P"));
    QCOMPARE(valor(QStringLiteral("select principal from contatos_telefones where telefone='5555-0002'"))
                 .toString()
                 .trimmed(),
             QString());
    QCOMPARE(
        conta(QStringLiteral("select cod_categoria from contatos_categorias where cod_contato=%1").arg(novo)),
        m_catA);
    QVERIFY(m_atualizacoes >= 1);
    // Open and empty for the next contact.
    QVERIFY(w->isVisible());
    QCOMPARE(w->BtConfirmar->text(), QStringLiteral("Inserir"));
    QCOMPARE(w->Codigo, 0);
    QVERIFY(w->EdNome->text().isEmpty());
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("0"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("0"));
    QVERIFY(w->EdForma_Tratamento->hasFocus());
    // The next contact's telephone, then Voltar: only the confirmed contact stays.
    const int telefones = conta(QStringLiteral("select count(*) from contatos_telefones"));
    adicionaTelefone(w, QString(), QStringLiteral("5555-0003"), m_fax);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    fecha(w);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones")), telefones);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), antes + 1);
    // Closing after the confirmation takes nothing back.
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(novo)),
             2);
}

void TstCadContatos::so_teclado() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    auto tecla = [](int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        QTest::keyClick(f, Qt::Key(key), mod);
    };
    // Enter walks the fields in screen order.
    const QList<QWidget*> ordem{w->EdForma_Tratamento, w->EdNome,    w->EdEmail,    w->EdData_Aniversario,
                                w->EdEmpresa,          w->EdContato, w->EdCargo,    w->EdSite,
                                w->EdEndereco,         w->EdCep,     w->EdBairro,   w->EdCidade,
                                w->EdEstado,           w->EdPais,    w->EdCNPJ_CPF, w->EdInscricao_Estadual,
                                w->EdDados_Bancarios,  w->EdObs};
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), ordem[0], 10000);
    for (int i = 1; i < ordem.size(); ++i) {
        if (ordem[i - 1] == w->EdNome) QTest::keyClicks(w->EdNome, QStringLiteral("Teclado Apenas"));
        tecla(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), ordem[i], 10000);
    }
    // Enter in the notes is a new line; Tab leaves them for the telephone.
    tecla(Qt::Key_Return);
    QCOMPARE(w->EdObs->toPlainText(), QStringLiteral("\n"));
    tecla(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w->EdDDD_DDI), 10000);
    QTest::keyClicks(w->EdDDD_DDI, QStringLiteral("21"));
    tecla(Qt::Key_Return);
    QTest::keyClicks(w->EdTelefone, QStringLiteral("3232-1000"));
    tecla(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w->EdTipo), 10000);
    tecla(Qt::Key_Down); // the first type
    QVERIFY(w->EdTipo->keyValue() > 0);
    tecla(Qt::Key_Return); // adds
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w->EdDDD_DDI), 10000);
    // Ctrl+T to the categories.
    tecla(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(w->PageControl->currentWidget(), w->TsCategorias);
    forms::Focus_Component(w->EdCategoria);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w->EdCategoria), 10000);
    tecla(Qt::Key_Down);
    QVERIFY(w->EdCategoria->keyValue() > 0);
    tecla(Qt::Key_Return);
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    // Tab to the confirm button; Enter presses it.
    for (int i = 0; i < 6 && QApplication::focusWidget() != w->BtConfirmar; ++i)
        tecla(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->BtConfirmar));
    tecla(Qt::Key_Return);
    QCOMPARE(textos(), QStringList{kSucesso});
    const int k = conta(QStringLiteral("select cod_contato from contatos where nome='Teclado Apenas'"));
    QVERIFY(k > 0);
    QCOMPARE(
        valor(QStringLiteral("select ddd_ddi || ' ' || telefone from contatos_telefones where cod_contato=%1")
                  .arg(k))
            .toString(),
        QStringLiteral("21 3232-1000"));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=%1").arg(k)),
             1);
    // Ready for the next one; Escape closes.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(w->EdForma_Tratamento),
                              10000);
    tecla(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
}

void TstCadContatos::novo_cancelado_nada_fica_data() {
    QTest::addColumn<int>("modo");
    QTest::newRow("Voltar") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("fechar janela") << 2;
}

void TstCadContatos::novo_cancelado_nada_fica() {
    QFETCH(int, modo);
    const int contatos = conta(QStringLiteral("select count(*) from contatos"));
    const int telefones = conta(QStringLiteral("select count(*) from contatos_telefones"));
    const int vinculos = conta(QStringLiteral("select count(*) from contatos_categorias"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("Desistente"));
    adicionaTelefone(w, QString(), QStringLiteral("1234"), m_celular);
    adicionaCategoria(w, m_catB);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    m_st->choices = {shell::Answer::Nao};
    if (modo == 0) {
        QTest::mouseClick(w->BtVoltar, Qt::LeftButton);
    } else if (modo == 1) {
        QTest::keyClick(w->EdNome, Qt::Key_Escape);
    } else {
        w->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(textos(), QStringList{kSalvar});
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), contatos);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones")), telefones);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias")), vinculos);
    // The window's own transactions hold nothing either.
    w = abre(true, true, -1, QStringLiteral("Inserir"));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("0"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("0"));
    fecha(w);
}

void TstCadContatos::obs_ate_8000_caracteres() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("Obs Longa"));
    // Typing in the middle of a nearly full note: the characters beyond 8,000 are not taken,
    // the text after the cursor stays.
    w->EdObs->setPlainText(QString(7990, QLatin1Char('a')) + QStringLiteral("FIM"));
    QTextCursor c = w->EdObs->textCursor();
    c.setPosition(10);
    w->EdObs->setTextCursor(c);
    w->EdObs->setFocus();
    QTest::keyClicks(w->EdObs, QString(20, QLatin1Char('x')));
    QCOMPARE(w->EdObs->toPlainText().size(), 8000);
    QCOMPARE(w->EdObs->toPlainText().count(QLatin1Char('x')), 7);
    QVERIFY(w->EdObs->toPlainText().endsWith(QStringLiteral("FIM")));
    // A paste over the limit keeps its first part.
    w->EdObs->setPlainText(QString());
    w->EdObs->insertPlainText(QString(5000, QLatin1Char('b')) + QString(5000, QLatin1Char('c')));
    QCOMPARE(w->EdObs->toPlainText(), QString(5000, QLatin1Char('b')) + QString(3000, QLatin1Char('c')));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    fecha(w);
    QCOMPARE(conta(QStringLiteral("select char_length(obs) from contatos where nome='Obs Longa'")), 8000);
}

// A contact whose values are longer than the fields type (as an import stores them) is changed
// and saved without cutting them; the next new contact types within the limits again.
void TstCadContatos::valor_mais_longo_que_o_campo() {
    const QString nome = QStringLiteral("Nome de sessenta e cinco caracteres, vindo de uma lista importada");
    const QString bairro = QStringLiteral("Jardim das Oliveiras do Alto da Serra");
    const int k = insereContato(nome);
    {
        db::Transaction t(m_st->base().database());
        db::Query q(t, QStringLiteral("update contatos set bairro = :b, cep = 'D02 X285 IE' where cod_contato = :k"));
        q.bind(QStringLiteral("b"), bairro);
        q.bind(QStringLiteral("k"), k);
        q.exec();
        t.commit();
    }
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->EdNome->text(), nome);
    QCOMPARE(w->EdBairro->text(), bairro);
    w->EdCidade->setText(QStringLiteral("Dublin"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(valor(QStringLiteral("select nome || '|' || bairro || '|' || cep || '|' || cidade from contatos where "
                                  "cod_contato=%1").arg(k))
                 .toString(),
             nome + QStringLiteral("|") + bairro + QStringLiteral("|D02 X285 IE|Dublin"));
    TFCad_Contatos* novo = abre(true, true, -1, QStringLiteral("Inserir"));
    QCOMPARE(novo->EdBairro->maxLength(), 30);
    QCOMPARE(novo->EdNome->maxLength(), 60);
    fecha(novo);
}

// A CNPJ with letters typed in small letters: shown and stored in capitals with its mask, shown so
// again; with a wrong check digit it cannot be left.
void TstCadContatos::cnpj_com_letras() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("Empresa Alfanumerica"));
    w->EdCNPJ_CPF->setFocus();
    QTest::keyClicks(w->EdCNPJ_CPF, QStringLiteral("12abc34501de36"));
    QCOMPARE(w->EdCNPJ_CPF->text(), QStringLiteral("12ABC34501DE36"));
    QTest::keyClick(w->EdCNPJ_CPF, Qt::Key_Return);
    QCOMPARE(textos(), QStringList{QStringLiteral("O CNPJ que você informou é inválido.")});
    QTRY_VERIFY_WITH_TIMEOUT(w->EdCNPJ_CPF->hasFocus(), 10000);
    msgs().clear();
    w->EdCNPJ_CPF->end(false);
    QTest::keyClick(w->EdCNPJ_CPF, Qt::Key_Backspace);
    QTest::keyClick(w->EdCNPJ_CPF, '5');
    QTest::keyClick(w->EdCNPJ_CPF, Qt::Key_Return);
    QCOMPARE(w->EdCNPJ_CPF->text(), QStringLiteral("12.ABC.345/01DE-35"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    fecha(w);
    const int k = conta(QStringLiteral("select cod_contato from contatos where nome='Empresa Alfanumerica'"));
    QCOMPARE(valor(QStringLiteral("select cnpj_cpf from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("12.ABC.345/01DE-35"));
    w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->EdCNPJ_CPF->text(), QStringLiteral("12.ABC.345/01DE-35"));
    fecha(w);
}

void TstCadContatos::campos_gravados_e_relidos() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("Campos Completos"));
    QTest::keyClicks(w->EdEmail, QStringLiteral("Fulano@Exemplo.COM.br"));
    QCOMPARE(w->EdEmail->text(), QStringLiteral("fulano@exemplo.com.br"));
    w->EdCNPJ_CPF->setFocus();
    QTest::keyClicks(w->EdCNPJ_CPF, QStringLiteral("52998224725"));
    QTest::keyClick(w->EdCNPJ_CPF, Qt::Key_Return); // leaves the field
    QCOMPARE(w->EdCNPJ_CPF->text(), QStringLiteral("529.982.247-25"));
    w->EdCidade->setText(QStringLiteral("São Paulo"));
    w->EdEstado->setText(QStringLiteral("SP"));
    w->EdObs->setPlainText(QStringLiteral("linha 1\nlinha 2"));
    QVERIFY(w->EdData_Aniversario->isEmptyDate());
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    fecha(w);
    const int k = conta(QStringLiteral("select cod_contato from contatos where nome='Campos Completos'"));
    QCOMPARE(valor(QStringLiteral("select email from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("fulano@exemplo.com.br"));
    QCOMPARE(valor(QStringLiteral("select cnpj_cpf from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("529.982.247-25"));
    QVERIFY(
        valor(QStringLiteral("select data_aniversario from contatos where cod_contato=%1").arg(k)).isNull());

    // Opened again: every field as stored, the birthday empty; then a birthday is set.
    w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->BtConfirmar->text(), QStringLiteral("Alterar"));
    QCOMPARE(w->EdCidade->text(), QStringLiteral("São Paulo"));
    QCOMPARE(w->EdObs->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    QCOMPARE(w->EdCNPJ_CPF->text(), QStringLiteral("529.982.247-25"));
    QVERIFY(w->EdData_Aniversario->isEmptyDate());
    w->EdData_Aniversario->setDate(QDate(1980, 5, 17));
    msgs().clear();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QVERIFY2(msgs().isEmpty(), qPrintable(textos().join('|'))); // a change closes without a message
    QCOMPARE(
        valor(QStringLiteral("select data_aniversario from contatos where cod_contato=%1").arg(k)).toDate(),
        QDate(1980, 5, 17));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos where nome='Campos Completos'")), 1);
}

void TstCadContatos::nome_em_branco() {
    const int contatos = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("   "));
    w->PageControl->setCurrentWidget(w->TsCategorias);
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{QStringLiteral("Você deve informar o nome.")});
    QCOMPARE(msgs()[0].kind, shell::MessageKind::Informacao);
    QTRY_VERIFY_WITH_TIMEOUT(w->EdNome->hasFocus(), 10000);
    QCOMPARE(w->PageControl->currentWidget(), w->TsDados);
    QVERIFY(w->isVisible());
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), contatos);
    fecha(w);
}

void TstCadContatos::data_impossivel() {
    const int contatos = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->EdNome->setText(QStringLiteral("Data Impossivel"));
    w->EdData_Aniversario->setFocus();
    QTest::keyClicks(w->EdData_Aniversario, QStringLiteral("31021990"));
    QCOMPARE(w->EdData_Aniversario->text(), QStringLiteral("31/02/1990"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{QStringLiteral("Data de nascimento inválida.")});
    QTRY_VERIFY_WITH_TIMEOUT(w->EdData_Aniversario->hasFocus(), 10000);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), contatos);
    msgs().clear();
    w->EdData_Aniversario->setDate(QDate(1990, 2, 28));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    QCOMPARE(
        valor(QStringLiteral("select data_aniversario from contatos where nome='Data Impossivel'")).toDate(),
        QDate(1990, 2, 28));
    fecha(w);
}

void TstCadContatos::telefone_sem_numero_ou_tipo() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    adicionaTelefone(w, QStringLiteral("11"), QStringLiteral("  "), m_celular);
    QCOMPARE(textos(), QStringList{QStringLiteral("Você deve informar o telefone.")});
    QTRY_VERIFY_WITH_TIMEOUT(w->EdTelefone->hasFocus(), 10000);
    msgs().clear();
    adicionaTelefone(w, QStringLiteral("11"), QStringLiteral("9999"), -1);
    QCOMPARE(textos(), QStringList{QStringLiteral("Você deve informar o tipo.")});
    QTRY_VERIFY_WITH_TIMEOUT(w->EdTipo->hasFocus(), 10000);
    msgs().clear();
    w->EdCategoria->setKeyValue(-1);
    QTest::mouseClick(w->BtAdicionar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{QStringLiteral("Você deve informar a categoria.")});
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("0"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("0"));
    // Removing from an empty list asks and deletes nothing.
    msgs().clear();
    QTest::keyClick(w->Grid_Categoria, Qt::Key_Delete);
    QCOMPARE(textos(), QStringList{kExcluir});
    fecha(w);
}

void TstCadContatos::telefone_principal() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    QTest::keyClicks(w->EdNome, QStringLiteral("Principal Movido"));
    adicionaTelefone(w, QString(), QStringLiteral("1111"), m_celular);
    adicionaTelefone(w, QString(), QStringLiteral("2222"), m_celular);
    ListQuery& qy = *w->Grid_Telefones->query();
    QCOMPARE(qy.value(0, QStringLiteral("principal")).toString().trimmed(), QStringLiteral("P"));
    QCOMPARE(qy.value(1, QStringLiteral("principal")).toString().trimmed(), QString());
    // Ctrl+P on the second row moves the mark.
    w->Grid_Telefones->setFocus();
    w->Grid_Telefones->goToRow(1);
    QTest::keyClick(w->Grid_Telefones, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(qy.value(0, QStringLiteral("principal")).toString().trimmed(), QString());
    QCOMPARE(qy.value(1, QStringLiteral("principal")).toString().trimmed(), QStringLiteral("P"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    fecha(w);
    // The contacts list shows the second number.
    QCOMPARE(valor(QStringLiteral(
                       "select ct.telefone from contatos c join contatos_telefones ct on "
                       "ct.cod_contato=c.cod_contato and ct.principal='P' where c.nome='Principal Movido'"))
                 .toString(),
             QStringLiteral("2222"));
}

void TstCadContatos::enter_em_tipo_e_categoria() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->EdTelefone->setText(QStringLiteral("3333"));
    w->EdTipo->setKeyValue(m_fax);
    w->EdTipo->setFocus();
    QTest::keyClick(w->EdTipo, Qt::Key_Return);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(w->EdDDD_DDI->hasFocus(), 10000);
    w->EdCategoria->setKeyValue(m_catB);
    forms::Focus_Component(w->EdCategoria);
    QCOMPARE(w->PageControl->currentWidget(), w->TsCategorias);
    QTest::keyClick(w->EdCategoria, Qt::Key_Return);
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    QCOMPARE(w->EdCategoria->keyValue(), -1);
    // A category is linked once.
    w->EdCategoria->setKeyValue(m_catB);
    QTest::keyClick(w->EdCategoria, Qt::Key_Return);
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    // Delete in the grid removes the selected link after the question.
    QTest::keyClick(w->Grid_Categoria, Qt::Key_Delete);
    QCOMPARE(textos(), QStringList{kExcluir});
    QCOMPARE(w->LbTotal->text(), QStringLiteral("0"));
    // A focused button is clicked by Enter.
    m_st->choices = {shell::Answer::Nao};
    w->BtVoltar->setFocus();
    QTest::keyClick(w->BtVoltar, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
}

void TstCadContatos::alterar_cancelado_mantem_telefone_excluido() {
    const int k = insereContato(QStringLiteral("Mantido Sempre"));
    insereTelefone(k, QStringLiteral("7777"), true);
    insereTelefone(k, QStringLiteral("8888"), false);
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->Codigo, k);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    w->Grid_Telefones->setFocus();
    w->Grid_Telefones->goToRow(0);
    m_st->answers = {false};
    QTest::keyClick(w->Grid_Telefones, Qt::Key_Delete); // "Não": nothing happens
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    QTest::keyClick(w->Grid_Telefones, Qt::Key_Delete);
    QCOMPARE(textos(), (QStringList{kExcluir, kExcluir}));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    m_st->choices = {shell::Answer::Nao};
    QTest::keyClick(w->Grid_Telefones, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(textos(), (QStringList{kExcluir, kExcluir, kSalvar}));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(k)), 2);
    w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    fecha(w);
}

void TstCadContatos::alterar_confirmado_grava_filhos() {
    const int k = insereContato(QStringLiteral("Alterado Agora"));
    insereTelefone(k, QStringLiteral("1000"), true);
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    w->Grid_Telefones->goToRow(0);
    QTest::mouseClick(w->BtExcluir_Telefone, Qt::LeftButton);
    adicionaTelefone(w, QString(), QStringLiteral("2000"), m_fax);
    adicionaCategoria(w, m_catA);
    w->EdNome->setText(QStringLiteral("Alterado Depois"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(textos(), QStringList{kExcluir});
    QCOMPARE(valor(QStringLiteral("select nome from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("Alterado Depois"));
    QCOMPARE(
        valor(QStringLiteral("select list(telefone) from contatos_telefones where cod_contato=%1").arg(k))
            .toString(),
        QStringLiteral("2000"));
    // The contact had no telephone left, so the new one is the main one.
    QCOMPARE(valor(QStringLiteral("select principal from contatos_telefones where cod_contato=%1").arg(k))
                 .toString(),
             QStringLiteral("P"));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=%1").arg(k)),
             1);
    QVERIFY(m_atualizacoes >= 1);
}

void TstCadContatos::duplicar_trabalha_nas_copias() {
    const int origem = insereContato(QStringLiteral("Origem Dup"), QStringLiteral("origem@dup.com"));
    const int t1 = insereTelefone(origem, QStringLiteral("4001"), true);
    insereTelefone(origem, QStringLiteral("4002"), false);
    vincula(origem, m_catA);
    vincula(origem, m_catB);

    TFCad_Contatos* w = abreDuplicar(origem);
    QCOMPARE(w->Codigo, 0);
    QCOMPARE(w->BtConfirmar->text(), QStringLiteral("Duplicar"));
    QCOMPARE(w->EdNome->text(), QStringLiteral("Origem Dup"));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("2"));
    ListQuery& tel = *w->Grid_Telefones->query();
    for (int r = 0; r < tel.fetchedCount(); ++r)
        QVERIFY(tel.value(r, QStringLiteral("cod_telefone")).toInt() != t1);
    // Remove the first copy (the main one), mark the other, drop one link.
    w->Grid_Telefones->goToRow(0);
    QTest::mouseClick(w->BtExcluir_Telefone, Qt::LeftButton);
    w->Grid_Telefones->goToRow(0);
    QTest::keyClick(w->Grid_Telefones, Qt::Key_P, Qt::ControlModifier);
    w->Grid_Categoria->goToRow(0);
    QTest::mouseClick(w->BtExcluir, Qt::LeftButton);
    w->EdNome->setText(QStringLiteral("Copia Dup"));
    w->EdEmail->setText(QStringLiteral("origem@dup.com"));
    msgs().clear();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), (QStringList{kEmailDup, kSucesso}));
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);

    const int copia = conta(QStringLiteral("select cod_contato from contatos where nome='Copia Dup'"));
    QVERIFY(copia > origem);
    QCOMPARE(valor(QStringLiteral("select list(telefone || ':' || principal) from contatos_telefones where "
                                  "cod_contato=%1")
                       .arg(copia))
                 .toString(),
             QStringLiteral("4002:P"));
    QCOMPARE(valor(QStringLiteral("select c.nome from contatos_categorias cc join categorias c on "
                                  "c.cod_categoria=cc.cod_categoria where cc.cod_contato=%1")
                       .arg(copia))
                 .toString(),
             QStringLiteral("Clientes"));
    // The source is untouched.
    QCOMPARE(
        conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(origem)), 2);
    QCOMPARE(valor(QStringLiteral("select principal from contatos_telefones where cod_telefone=%1").arg(t1))
                 .toString(),
             QStringLiteral("P"));
    QCOMPARE(
        conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=%1").arg(origem)),
        2);
    QCOMPARE(valor(QStringLiteral("select nome from contatos where cod_contato=%1").arg(origem)).toString(),
             QStringLiteral("Origem Dup"));
}

void TstCadContatos::duplicar_cancelado_nao_deixa_copias() {
    const int origem = insereContato(QStringLiteral("Origem Cancelada"));
    insereTelefone(origem, QStringLiteral("5001"), true);
    vincula(origem, m_catA);
    const int contatos = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abreDuplicar(origem);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    adicionaTelefone(w, QString(), QStringLiteral("5002"), m_fax);
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("2"));
    fecha(w);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), contatos);
    QCOMPARE(
        conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(origem)), 1);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where telefone='5002'")), 0);
}

void TstCadContatos::perguntas_de_duplicidade_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QList<bool>>("respostas");
    QTest::addColumn<QStringList>("perguntas");
    QTest::addColumn<bool>("grava");
    QTest::newRow("nome repetido, sim") << "Repetido Nome"
                                        << "" << QList<bool>{true} << QStringList{kNomeDup} << true;
    QTest::newRow("nome repetido, nao") << "Repetido Nome"
                                        << "" << QList<bool>{false} << QStringList{kNomeDup} << false;
    QTest::newRow("email repetido, nao")
        << "Outro Nome"
        << "repetido@mail.com" << QList<bool>{false} << QStringList{kEmailDup} << false;
    QTest::newRow("ambos, sim e sim")
        << "Repetido Nome"
        << "repetido@mail.com" << QList<bool>{true, true} << QStringList{kNomeDup, kEmailDup} << true;
    QTest::newRow("ambos, sim e nao")
        << "Repetido Nome"
        << "repetido@mail.com" << QList<bool>{true, false} << QStringList{kNomeDup, kEmailDup} << false;
    // Case and accents aside: the same name and the same address for a user.
    QTest::newRow("nome em minusculas conta") << "repetido nome"
                                              << "" << QList<bool>{true} << QStringList{kNomeDup} << true;
    QTest::newRow("nome com acentos conta")
        << QStringLiteral("RÉPETÍDO NÔME") << "" << QList<bool>{false} << QStringList{kNomeDup} << false;
    QTest::newRow("email em maiusculas conta")
        << "Outro Nome Y"
        << "REPETIDO@Mail.COM" << QList<bool>{false} << QStringList{kEmailDup} << false;
    QTest::newRow("nome parecido nao conta") << "Repetido Nomes"
                                             << "" << QList<bool>{} << QStringList{} << true;
    QTest::newRow("email vazio nunca repete") << "Sem Email X"
                                              << "" << QList<bool>{} << QStringList{} << true;
}

void TstCadContatos::perguntas_de_duplicidade() {
    QFETCH(QString, nome);
    QFETCH(QString, email);
    QFETCH(QList<bool>, respostas);
    QFETCH(QStringList, perguntas);
    QFETCH(bool, grava);
    static bool semeado = false;
    if (!semeado) {
        insereContato(QStringLiteral("Repetido Nome"), QStringLiteral("repetido@mail.com"));
        insereContato(QStringLiteral("Sem Email A"), QString());
        insereContato(QStringLiteral("Sem Email B"), QString());
        semeado = true;
    }
    const int antes = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->EdNome->setText(nome);
    w->EdEmail->setText(email);
    m_st->answers = respostas;
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QStringList esperado = perguntas;
    if (grava) esperado << kSucesso;
    QCOMPARE(textos(), esperado);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), antes + (grava ? 1 : 0));
    if (!grava) {
        QWidget* campo = perguntas.last() == kEmailDup ? static_cast<QWidget*>(w->EdEmail) : w->EdNome;
        QTRY_VERIFY_WITH_TIMEOUT(campo->hasFocus(), 10000);
        QVERIFY(w->isVisible());
    }
    fecha(w);
}

void TstCadContatos::cnpj_errado_nao_confirma() {
    const int antes = conta(QStringLiteral("select count(*) from contatos"));
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->EdNome->setText(QStringLiteral("Cnpj Errado"));
    w->EdCNPJ_CPF->setText(QStringLiteral("11.222.333/0001-82"));
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QVERIFY(textos().contains(QStringLiteral("O CNPJ que você informou é inválido.")));
    QVERIFY(!textos().contains(kSucesso));
    QTRY_VERIFY_WITH_TIMEOUT(w->EdCNPJ_CPF->hasFocus(), 10000);
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos")), antes);
    // Emptied, the field is accepted.
    msgs().clear();
    w->EdCNPJ_CPF->clear();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(textos(), QStringList{kSucesso});
    QCOMPARE(valor(QStringLiteral("select cnpj_cpf from contatos where nome='Cnpj Errado'")).toString(),
             QString());
    fecha(w);
}

// Imported data may hold a CPF/CNPJ that is no valid number: a field left untouched is written
// back as it was stored; a field the user typed in is written as typed (and checked).
void TstCadContatos::cpf_cnpj_guardado_data() {
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("digitado"); // null: the field is not touched
    QTest::addColumn<QString>("gravado");
    QTest::newRow("texto-livre") << "ver contrato" << QString() << "ver contrato";
    QTest::newRow("digitos-curtos") << "123" << QString() << "123";
    QTest::newRow("cpf-sem-mascara") << "52998224725" << QString() << "52998224725";
    QTest::newRow("apagado-pelo-usuario") << "52998224725"
                                          << ""
                                          << "";
    QTest::newRow("cpf-digitado") << "ver contrato"
                                  << "52998224725"
                                  << "529.982.247-25";
}

void TstCadContatos::cpf_cnpj_guardado() {
    QFETCH(QString, guardado);
    QFETCH(QString, digitado);
    QFETCH(QString, gravado);
    const int k = insereContato(QStringLiteral("Importado ") + QTest::currentDataTag());
    {
        db::Transaction t(*m_outra);
        db::Query q(t, QStringLiteral("update contatos set cnpj_cpf=:d where cod_contato=:k"));
        q.bind(QStringLiteral("d"), guardado);
        q.bind(QStringLiteral("k"), k);
        q.exec();
        t.commit();
    }
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    if (!digitado.isNull()) {
        w->EdCNPJ_CPF->setFocus();
        w->EdCNPJ_CPF->selectAll();
        QTest::keyClick(w->EdCNPJ_CPF, Qt::Key_Delete);
        QTest::keyClicks(w->EdCNPJ_CPF, digitado);
    }
    w->EdCargo->setText(QStringLiteral("mudado")); // another field changes
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(valor(QStringLiteral("select cnpj_cpf from contatos where cod_contato=%1").arg(k)).toString(),
             gravado);
    QCOMPARE(valor(QStringLiteral("select cargo from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("mudado"));
    // The next new contact does not inherit the stored text.
    w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->EdNome->setText(QStringLiteral("Novo ") + QTest::currentDataTag());
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(valor(QStringLiteral("select cnpj_cpf from contatos where nome='Novo %1'")
                       .arg(QString::fromLatin1(QTest::currentDataTag())))
                 .toString(),
             QString());
    fecha(w);
}

void TstCadContatos::outra_estacao_segura_o_contato() {
    const int k = insereContato(QStringLiteral("Disputado"));
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    adicionaTelefone(w, QString(), QStringLiteral("6001"), m_celular);
    // Another station changes the same row and keeps its transaction open.
    db::Transaction outra(*m_outra);
    db::Query up(outra, QStringLiteral("update contatos set cargo='outro' where cod_contato=:k"));
    up.bind(QStringLiteral("k"), k);
    up.exec();

    w->EdNome->setText(QStringLiteral("Disputado Alterado"));
    QElapsedTimer relogio;
    relogio.start();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QVERIFY2(relogio.elapsed() < 30000, "no-wait transactions fail at once");
    QCOMPARE(msgs().size(), 1);
    QCOMPARE(msgs()[0].kind, shell::MessageKind::Erro);
    QVERIFY2(msgs()[0].text.contains(QStringLiteral("conflict"), Qt::CaseInsensitive) ||
                 msgs()[0].text.contains(QStringLiteral("lock"), Qt::CaseInsensitive),
             qPrintable(msgs()[0].text));
    // Nothing is lost: the window, its fields and its pending telephone stay.
    QVERIFY(w->isVisible());
    QCOMPARE(w->EdNome->text(), QStringLiteral("Disputado Alterado"));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    outra.rollback();
    msgs().clear();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QVERIFY(msgs().isEmpty());
    QCOMPARE(valor(QStringLiteral("select nome from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("Disputado Alterado"));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(k)), 1);
}

// All or nothing: another station holds a telephone this save must delete, so the save fails as a
// whole with the engine's reason, the window keeps everything typed and the database is as before.
// Once that station has saved its change of the same telephone, saving again shows the conflict.
void TstCadContatos::outra_estacao_segura_o_telefone() {
    const int k = insereContato(QStringLiteral("Telefone Disputado"));
    const int t = insereTelefone(k, QStringLiteral("7001"), true);
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    w->Grid_Telefones->goToRow(0);
    QCOMPARE(w->Grid_Telefones->query()->currentValue(QStringLiteral("cod_telefone")).toInt(), t);
    QTest::mouseClick(w->BtExcluir_Telefone, Qt::LeftButton);
    adicionaTelefone(w, QString(), QStringLiteral("7002"), m_fax);
    adicionaCategoria(w, m_catA);
    w->EdNome->setText(QStringLiteral("Telefone Disputado Alterado"));
    db::Transaction outra(*m_outra);
    db::Query up(outra, QStringLiteral("update contatos_telefones set ddd_ddi='99' where cod_telefone=:t"));
    up.bind(QStringLiteral("t"), t);
    up.exec();

    msgs().clear();
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QCOMPARE(msgs().size(), 1);
    QCOMPARE(msgs()[0].kind, shell::MessageKind::Erro);
    QVERIFY2(msgs()[0].text.contains(QStringLiteral("lock"), Qt::CaseInsensitive),
             qPrintable(msgs()[0].text));
    QVERIFY(w->isVisible());
    QCOMPARE(w->EdNome->text(), QStringLiteral("Telefone Disputado Alterado"));
    QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("select nome from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("Telefone Disputado"));
    QCOMPARE(
        valor(QStringLiteral("select list(telefone) from contatos_telefones where cod_contato=%1").arg(k))
            .toString(),
        QStringLiteral("7001"));
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=%1").arg(k)),
             0);
    outra.commit();

    // Removed here, changed there: the user keeps the other station's telephone.
    msgs().clear();
    QStringList seus, outros;
    naJanelaDeConflito([&](TFConflito_Contato* c) {
        for (int i = 0; i < c->Seus.size(); ++i) {
            seus << c->Seus[i]->text();
            outros << c->Outros[i]->text();
        }
        escolhe(c->Outros.value(0));
        QTest::mouseClick(c->BtGravar, Qt::LeftButton);
    });
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(seus, QStringList{QStringLiteral("(excluído)")});
    QCOMPARE(outros, QStringList{QStringLiteral("(99) 7001 Celular")});
    QCOMPARE(valor(QStringLiteral("select nome from contatos where cod_contato=%1").arg(k)).toString(),
             QStringLiteral("Telefone Disputado Alterado"));
    QCOMPARE(
        valor(QStringLiteral("select list(ddd_ddi || ' ' || telefone || ' ' || principal, '|') from "
                             "(select * from contatos_telefones where cod_contato=%1 order by cod_telefone)")
                  .arg(k))
            .toString(),
        QStringLiteral("99 7001  | 7002 P")); // the main mark as this window set it
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_categorias where cod_contato=%1").arg(k)),
             1);
}

// A click on the round mark, where a user clicks a choice (the rest of a wide line takes none).
void TstCadContatos::escolhe(QRadioButton* opcao) {
    QVERIFY(opcao);
    QTest::mouseClick(opcao, Qt::LeftButton, {}, QPoint(6, opcao->height() / 2));
    QVERIFY(opcao->isChecked());
}

void TstCadContatos::naJanelaDeConflito(std::function<void(TFConflito_Contato*)> acao) {
    // The conflict window is modal over the editor: act from inside its own loop, once it shows.
    auto* vigia = new QTimer(this);
    vigia->setInterval(20);
    auto* relogio = new QElapsedTimer;
    relogio->start();
    connect(vigia, &QTimer::timeout, this, [vigia, relogio, acao] {
        auto* c = qobject_cast<TFConflito_Contato*>(QApplication::activeModalWidget());
        if (!c && relogio->elapsed() < 20000) return;
        vigia->stop();
        vigia->deleteLater();
        delete relogio;
        if (!c) return;
        acao(c);
        if (c->isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("a janela de conflito ficou aberta", __FILE__, __LINE__);
            c->reject();
        }
    });
    vigia->start();
}

void TstCadContatos::outraEstacaoGrava(int contato, const QString& sets) {
    db::Transaction t(*m_outra);
    db::Query q(t, QStringLiteral("update contatos set %1 where cod_contato=%2").arg(sets).arg(contato));
    q.exec();
    t.commit();
}

void TstCadContatos::conflito_pela_janela_data() {
    QTest::addColumn<int>("escolha"); // 0 "Cancelar", 1 "Seu valor", 2 the other station's
    QTest::addColumn<QString>("gravada");
    QTest::newRow("Cancelar") << 0 << "Caruaru";
    QTest::newRow("Seu valor") << 1 << "Olinda";
    QTest::newRow("Valor gravado por outra estação") << 2 << "Caruaru";
}

// The case of two stations on one contact: changes of different fields are both kept; the same
// field changed on both is shown in the conflict window and stored only as the user chooses.
void TstCadContatos::conflito_pela_janela() {
    QFETCH(int, escolha);
    QFETCH(QString, gravada);
    const QString email = QStringLiteral("novo%1@x.com").arg(escolha);
    const int k = insereContato(QStringLiteral("Conflito %1").arg(escolha), QStringLiteral("antigo@x.com"));
    outraEstacaoGrava(k, QStringLiteral("cidade='Recife', obs='obs antiga'"));
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    outraEstacaoGrava(k, QStringLiteral("cidade='Natal', obs='obs de B'"));
    w->EdEmail->setText(email);
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QVERIFY(msgs().isEmpty());
    QCOMPARE(
        valor(QStringLiteral("select email || '|' || cidade || '|' || obs from contatos where cod_contato=%1")
                  .arg(k))
            .toString(),
        email + QStringLiteral("|Natal|obs de B"));

    w = abre(false, false, k, QStringLiteral("Alterar"));
    QCOMPARE(w->EdCidade->text(), QStringLiteral("Natal"));
    w->EdCidade->setText(QStringLiteral("Olinda"));
    w->EdObs->setPlainText(QStringLiteral("obs daqui"));
    w->EdCargo->setText(QStringLiteral("Diretor")); // only here: saved with either choice
    outraEstacaoGrava(k, QStringLiteral("cidade='Caruaru', obs='obs de lá'"));
    QStringList titulos, linha;
    bool gravarAntes = true, umaEscolhida = true;
    naJanelaDeConflito([&](TFConflito_Contato* c) {
        for (QLabel* l : c->findChildren<QLabel*>())
            titulos << l->text();
        linha << c->Seus.value(0)->text() << c->Outros.value(0)->text();
        gravarAntes = c->BtGravar->isEnabled();
        QCOMPARE(shell::accessibilityProblems(c), QStringList());
        if (escolha == 0) {
            QTest::mouseClick(c->BtCancelar, Qt::LeftButton);
            return;
        }
        escolhe(escolha == 1 ? c->Seus.value(0) : c->Outros.value(0));
        umaEscolhida = c->BtGravar->isEnabled();
        // Each line is a choice of its own: the notes take this station's value whatever the city's.
        escolhe(c->Seus.value(1));
        QVERIFY((escolha == 1 ? c->Seus : c->Outros).value(0)->isChecked());
        QTest::mouseClick(c->BtGravar, Qt::LeftButton);
    });
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    for (const char* t :
         {"Seu valor", "Valor gravado por outra estação", "Valor original", "Cidade", "Natal"})
        QVERIFY2(titulos.contains(QString::fromUtf8(t)), t);
    QCOMPARE(linha, (QStringList{"Olinda", "Caruaru"}));
    QVERIFY(!gravarAntes); // nothing is saved before every line has its choice
    QVERIFY(escolha == 0 || !umaEscolhida);
    QCOMPARE(valor(QStringLiteral("select cidade from contatos where cod_contato=%1").arg(k)).toString(),
             gravada);
    QCOMPARE(valor(QStringLiteral("select cargo from contatos where cod_contato=%1").arg(k)).toString(),
             escolha == 0 ? QString() : QStringLiteral("Diretor"));
    QCOMPARE(valor(QStringLiteral("select obs from contatos where cod_contato=%1").arg(k)).toString(),
             escolha == 0 ? QStringLiteral("obs de lá") : QStringLiteral("obs daqui"));
    if (escolha == 0) {
        // Back in the editor with everything as typed.
        QVERIFY(w->isVisible());
        QCOMPARE(w->EdCidade->text(), QStringLiteral("Olinda"));
        fecha(w);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    }
}

void TstCadContatos::excluido_em_outra_estacao_data() {
    QTest::addColumn<bool>("novo");
    QTest::newRow("não grava") << false;
    QTest::newRow("grava como novo") << true;
}

void TstCadContatos::excluido_em_outra_estacao() {
    QFETCH(bool, novo);
    const QString nome = QStringLiteral("Excluido Fora %1").arg(novo);
    const int k = insereContato(nome);
    insereTelefone(k, QStringLiteral("9100"), true);
    vincula(k, m_catA);
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    w->EdCargo->setText(QStringLiteral("Gerente"));
    {
        db::Transaction t(*m_outra);
        for (const char* tabela : {"contatos_telefones", "contatos_categorias", "contatos"}) {
            db::Query q(t, QStringLiteral("delete from %1 where cod_contato=%2")
                               .arg(QString::fromLatin1(tabela))
                               .arg(k));
            q.exec();
        }
        t.commit();
    }
    m_st->answers = {novo};
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    const QString pergunta =
        QStringLiteral("Este contato foi excluído por outra estação. Deseja gravá-lo como um novo contato?");
    if (!novo) {
        QCOMPARE(textos(), QStringList{pergunta});
        QVERIFY(w->isVisible());
        QCOMPARE(w->EdCargo->text(), QStringLiteral("Gerente"));
        QCOMPARE(conta(QStringLiteral("select count(*) from contatos where nome='%1'").arg(nome)), 0);
        fecha(w);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
    QCOMPARE(textos(), (QStringList{pergunta, kSucesso}));
    const int outro = conta(QStringLiteral("select cod_contato from contatos where nome='%1'").arg(nome));
    QVERIFY(outro > k);
    QCOMPARE(valor(QStringLiteral("select cargo from contatos where cod_contato=%1").arg(outro)).toString(),
             QStringLiteral("Gerente"));
    QCOMPARE(valor(QStringLiteral("select telefone || principal from contatos_telefones where cod_contato=%1")
                       .arg(outro))
                 .toString(),
             QStringLiteral("9100P"));
    QCOMPARE(
        conta(
            QStringLiteral("select cod_categoria from contatos_categorias where cod_contato=%1").arg(outro)),
        m_catA);
}

void TstCadContatos::fechar_com_alteracoes_data() {
    QTest::addColumn<int>("modo"); // 0 "Voltar", 1 Esc, 2 the window's close
    QTest::addColumn<bool>("altera");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("fechada");
    QTest::addColumn<bool>("grava");
    const char* modos[] = {"Voltar", "Esc", "fechar janela"};
    for (int m = 0; m < 3; ++m) {
        QTest::addRow("%s sem alterações", modos[m])
            << m << false << int(shell::Answer::Sim) << true << false;
        QTest::addRow("%s, Não", modos[m]) << m << true << int(shell::Answer::Nao) << true << false;
        QTest::addRow("%s, Sim", modos[m]) << m << true << int(shell::Answer::Sim) << true << true;
        QTest::addRow("%s, Cancelar", modos[m])
            << m << true << int(shell::Answer::Cancelar) << false << false;
    }
}

// Typing is never thrown away without a question.
void TstCadContatos::fechar_com_alteracoes() {
    QFETCH(int, modo);
    QFETCH(bool, altera);
    QFETCH(int, resposta);
    QFETCH(bool, fechada);
    QFETCH(bool, grava);
    const int k = insereContato(QStringLiteral("Fechamento ") + QTest::currentDataTag());
    TFCad_Contatos* w = abre(false, false, k, QStringLiteral("Alterar"));
    if (altera) {
        w->EdCargo->setText(QStringLiteral("Novo cargo"));
        adicionaTelefone(w, QString(), QStringLiteral("5050"), m_celular);
    }
    m_st->choices = {shell::Answer(resposta)};
    if (modo == 0)
        QTest::mouseClick(w->BtVoltar, Qt::LeftButton);
    else if (modo == 1)
        QTest::keyClick(w->EdCargo, Qt::Key_Escape);
    else
        w->close();
    QCOMPARE(textos(), altera ? QStringList{kSalvar} : QStringList{});
    QTRY_COMPARE_WITH_TIMEOUT(w->isVisible(), !fechada, 10000);
    QCOMPARE(valor(QStringLiteral("select cargo from contatos where cod_contato=%1").arg(k)).toString(),
             grava ? QStringLiteral("Novo cargo") : QString());
    QCOMPARE(conta(QStringLiteral("select count(*) from contatos_telefones where cod_contato=%1").arg(k)),
             grava ? 1 : 0);
    if (!fechada) {
        QCOMPARE(w->EdCargo->text(), QStringLiteral("Novo cargo"));
        QCOMPARE(w->lbtotal2->text(), QStringLiteral("1"));
        fecha(w);
    }
}

void TstCadContatos::nova_categoria_pelo_editor() {
    TFCad_Contatos* w = abre(true, true, -1, QStringLiteral("Inserir"));
    w->PageControl->setCurrentWidget(w->TsCategorias);
    bool viu = false;
    // The category editor is modal: fill it in from inside its own loop, once it runs.
    QTimer vigia;
    vigia.setInterval(50);
    connect(&vigia, &QTimer::timeout, this, [&] {
        TFCad_Categorias* cad = Cad_Categorias();
        if (viu || QApplication::activeModalWidget() != cad) return;
        viu = true;
        [&] {
            QCOMPARE(cad->BtConfirmar->text(), QStringLiteral("Inserir"));
            cad->EdNome->setText(QStringLiteral("Fornecedores"));
            QTest::mouseClick(cad->BtConfirmar, Qt::LeftButton);
        }();
        // A failed check leaves the window open: close it so that the test reports instead of waiting.
        if (cad->isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("o editor de categorias ficou aberto", __FILE__, __LINE__);
            cad->reject();
        }
    });
    vigia.start();
    QTest::mouseClick(w->BtNova_Categoria, Qt::LeftButton);
    QVERIFY(viu);
    QVERIFY(!Cad_Categorias()->isVisible());
    const int nova = conta(QStringLiteral("select cod_categoria from categorias where nome='Fornecedores'"));
    QVERIFY(nova > 0);
    QCOMPARE(w->EdCategoria->keyValue(), nova);
    QCOMPARE(w->EdCategoria->currentText(), QStringLiteral("Fornecedores"));
    QCOMPARE(w->LbTotal->text(), QStringLiteral("0")); // selected, not linked yet
    QTest::mouseClick(w->BtAdicionar, Qt::LeftButton);
    QCOMPARE(w->LbTotal->text(), QStringLiteral("1"));
    fecha(w);
}

// The list searched again after a new or duplicated contact is confirmed already shows its main
// telephone: the search comes after the telephones are moved to the contact's key.
void TstCadContatos::telefone_na_lista_ao_confirmar_data() {
    QTest::addColumn<bool>("duplicar");
    QTest::newRow("Inserir") << false;
    QTest::newRow("Duplicar") << true;
}

void TstCadContatos::telefone_na_lista_ao_confirmar() {
    QFETCH(bool, duplicar);
    const QString nome = duplicar ? QStringLiteral("Lista Dup Copia") : QStringLiteral("Lista Novo");
    TFCad_Contatos* w = nullptr;
    if (duplicar) {
        const int origem = insereContato(QStringLiteral("Lista Dup Origem"));
        insereTelefone(origem, QStringLiteral("7001"), true);
        w = abreDuplicar(origem);
        w->EdNome->setText(nome);
    } else {
        w = abre(true, true, -1, QStringLiteral("Inserir"));
        QTest::keyClicks(w->EdNome, nome);
        adicionaTelefone(w, QString(), QStringLiteral("7001"), m_celular);
    }
    // What the list's statement finds for the contact at each search.
    QStringList vistos;
    const auto c = connect(m_st->atualizarListas(), &QAction::triggered, this, [&] {
        vistos << valor(QStringLiteral("select coalesce(ct.telefone, '(sem telefone)') from contatos c left join "
                                       "contatos_telefones ct on ct.cod_contato=c.cod_contato and "
                                       "ct.principal='P' where c.nome='%1'")
                            .arg(nome))
                      .toString();
    });
    QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
    disconnect(c);
    QVERIFY(textos().contains(kSucesso));
    QVERIFY(!vistos.isEmpty());
    for (const QString& v : vistos)
        QCOMPARE(v, QStringLiteral("7001"));
}

QTEST_MAIN(TstCadContatos)
#include "tst_cad_contatos.moc"
