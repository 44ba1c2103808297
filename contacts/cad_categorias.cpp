#include "contacts/cad_categorias.h"

#include "data/modules/existentes.h"
#include "data/modules/modules.h"
#include "data/primeiro_uso.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/placement.h"
#include "shell/shared.h"

#include <QApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TFCad_Categorias::TFCad_Categorias(Modulos& modulos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_modulos(modulos) {
    setObjectName(QStringLiteral("FCad_Categorias"));
    setWindowTitle(QStringLiteral("Cadastro de Categorias"));
    setFixedSize(313, 91);

    GbDados = new QGroupBox(QStringLiteral(" Dados da Categoria"), this);
    GbDados->setObjectName(QStringLiteral("GbDados"));
    GbDados->setGeometry(4, 0, 305, 52);
    auto* lb = new QLabel(QStringLiteral("Nome:"), GbDados);
    lb->setGeometry(8, 22, 40, 20);
    EdNome = new QLineEdit(GbDados);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setMaxLength(70);
    EdNome->setAccessibleName(lb->text());
    EdNome->setGeometry(50, 20, 245, 24);
    lb->setBuddy(EdNome);

    BtConfirmar = new QPushButton(QStringLiteral("Inserir"), this);
    BtConfirmar->setObjectName(QStringLiteral("BtConfirmar"));
    BtConfirmar->setToolTip(QStringLiteral("Confirma dados informados."));
    BtConfirmar->setGeometry(148, 58, 78, 28);
    BtVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    BtVoltar->setObjectName(QStringLiteral("BtVoltar"));
    BtVoltar->setToolTip(QStringLiteral("Cancela operação e retorna para tela anterior"));
    BtVoltar->setGeometry(231, 58, 78, 28);
    // Enter moves between fields here; it must not press a button by itself.
    for (QPushButton* b : {BtConfirmar, BtVoltar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(EdNome, BtConfirmar);
    setTabOrder(BtConfirmar, BtVoltar);

    connect(BtConfirmar, &QPushButton::clicked, this, &TFCad_Categorias::BtConfirmarClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFCad_Categorias::BtVoltarClick);
}

TFCad_Categorias::~TFCad_Categorias() = default;

void TFCad_Categorias::Carrega_Campos(bool chamadaExterna, bool modoInserir, bool registroNovo, int codigo,
                                      const QString& texto) {
    Chamada_Externa = chamadaExterna;
    Modo_Inserir = modoInserir;
    Registro_Novo = registroNovo;
    Codigo = codigo;
    BtConfirmar->setText(texto);
    if (Codigo > 0) {
        try {
            db::Query& q = shell::Sql()->SQL_Abre_Por_PK(QStringLiteral("CATEGORIAS"), Codigo, DmDB()->Trans);
            EdNome->setText(q.eof() ? QString() : q.asString(QStringLiteral("NOME")));
        } catch (const db::Error& e) {
            shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        }
    }
}

void TFCad_Categorias::Limpa_Campos() {
    forms::Limpa_Campos_Form(this);
    Codigo = 0;
    forms::Focus_Component(EdNome);
}

void TFCad_Categorias::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_preparada) return;
    m_preparada = true;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TFCad_Categorias::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Closed by the program (not hidden by the window system): the next show is a new opening.
    if (!e->spontaneous()) m_preparada = false;
}

void TFCad_Categorias::FormShow() {
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
    Confirmou = false;
    if (Registro_Novo && Modo_Inserir) Limpa_Campos();
    forms::Focus_Component(EdNome);
}

void TFCad_Categorias::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    shell::OnMove(this);
}

void TFCad_Categorias::BtConfirmarClick() {
    if (!BtConfirmar->isEnabled()) return;
    if (shell::Avisa_Se(EdNome->text().trimmed().isEmpty(), QStringLiteral("Você deve informar o nome."),
                        EdNome, shell::MessageKind::Informacao))
        return;
    db::Transaction& up = DmDB()->Trans_Up;
    try {
        // A category name is never repeated, whatever the contacts allow.
        // Nor one that differs only in case or accents.
        if (shell::Avisa_Se(existentes::categoriaComNome(DmDB()->Trans, EdNome->text(), Codigo),
                            QStringLiteral("Nome já existente."), EdNome, shell::MessageKind::Informacao))
            return;
        Confirmou = true;
        Codigo = m_modulos.DmCategorias.Insere_Altera(!Chamada_Externa, true, !Registro_Novo, Codigo,
                                                      EdNome->text());
    } catch (const db::Error& e) {
        // Nothing was written: the window stays open with what the user typed.
        Confirmou = false;
        up.rollbackQuietly();
        shell::Avisa_Se(true, e.text(), EdNome, shell::MessageKind::Erro);
        return;
    }
    if (Registro_Novo) {
        shell::Avisa_Se(true, QStringLiteral("Cadastrado efetuado com sucesso."), nullptr,
                        shell::MessageKind::Informacao);
        if (Chamada_Externa) {
            accept();
            return;
        }
        // Stays open, empty, for the next category.
        Limpa_Campos();
        BtConfirmar->setText(QStringLiteral("Inserir"));
        return;
    }
    accept();
}

void TFCad_Categorias::BtVoltarClick() {
    reject();
}

TFCad_Categorias* Cad_Categorias() {
    static QPointer<TFCad_Categorias> janela;
    return primeiroUso(janela, [] { return new TFCad_Categorias(*Dm()); });
}
