#include "contacts/consentimento.h"

#include "data/forms/combo_acessivel.h"
#include "data/grid/date_edit.h"
#include "shell/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TsConsentimento::TsConsentimento(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TsConsentimento"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto* gb = new QGroupBox(QStringLiteral(" Consentimento e base legal (LGPD) "), this);
    gb->setObjectName(QStringLiteral("GbConsentimento"));
    v->addWidget(gb, 1);
    auto* f = new QFormLayout(gb);

    EdBase_Legal = new QComboBox(gb);
    EdBase_Legal->setObjectName(QStringLiteral("EdBase_Legal"));
    forms::mantemNomeAcessivel(EdBase_Legal); // announced as "Base legal", not as its value
    EdBase_Legal->setEditable(true);
    EdBase_Legal->setInsertPolicy(QComboBox::NoInsert);
    EdBase_Legal->addItem(QString());
    EdBase_Legal->addItems(consentimento::basesLegais());
    EdBase_Legal->lineEdit()->setMaxLength(consentimento::kBase);
    EdData_Consentimento = new DateEdit(gb);
    EdData_Consentimento->setObjectName(QStringLiteral("EdData_Consentimento"));
    EdOrigem_Consentimento = new QLineEdit(gb);
    EdOrigem_Consentimento->setObjectName(QStringLiteral("EdOrigem_Consentimento"));
    EdOrigem_Consentimento->setMaxLength(consentimento::kOrigem);
    EdOrigem_Consentimento->setPlaceholderText(QStringLiteral("Ex.: Formulário do site, Importação 12/2026"));
    EdTexto_Consentimento = new QPlainTextEdit(gb);
    EdTexto_Consentimento->setObjectName(QStringLiteral("EdTexto_Consentimento"));
    EdTexto_Consentimento->setTabChangesFocus(true);

    auto linha = [&](const QString& rotulo, QWidget* campo) {
        auto* l = new QLabel(rotulo, gb);
        l->setBuddy(campo);
        campo->setAccessibleName(QString(rotulo).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        f->addRow(l, campo);
    };
    linha(QStringLiteral("Base legal:"), EdBase_Legal);
    linha(QStringLiteral("Data:"), EdData_Consentimento);
    linha(QStringLiteral("Origem:"), EdOrigem_Consentimento);
    linha(QStringLiteral("Texto apresentado:"), EdTexto_Consentimento);

    // The text column holds kTexto characters: what goes beyond, typed or pasted, is dropped.
    connect(EdTexto_Consentimento, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = EdTexto_Consentimento->toPlainText();
        if (t.size() <= consentimento::kTexto) return;
        EdTexto_Consentimento->setPlainText(t.left(consentimento::kTexto));
        EdTexto_Consentimento->moveCursor(QTextCursor::End);
    });
}

void TsConsentimento::carrega(const consentimento::Registro& r) {
    m_carregado = r;
    EdBase_Legal->setCurrentText(r.base.trimmed());
    EdData_Consentimento->setDate(r.data);
    EdOrigem_Consentimento->setText(r.origem);
    EdTexto_Consentimento->setPlainText(r.texto);
}

consentimento::Registro TsConsentimento::registro() const {
    consentimento::Registro r;
    r.base = EdBase_Legal->currentText().trimmed();
    r.data = EdData_Consentimento->date();
    r.origem = EdOrigem_Consentimento->text();
    r.texto = EdTexto_Consentimento->toPlainText();
    return r;
}

bool TsConsentimento::valida() {
    const consentimento::Registro r = registro();
    auto mostra = [this] {
        if (auto* abas = qobject_cast<QTabWidget*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
            abas->setCurrentWidget(this);
    };
    const bool dataErrada = !EdData_Consentimento->isEmptyDate() && !EdData_Consentimento->date().isValid();
    if (dataErrada) mostra();
    if (shell::Avisa_Se(dataErrada, QStringLiteral("Data do consentimento inválida."), EdData_Consentimento,
                        shell::MessageKind::Informacao))
        return false;
    // A date, source or text says consent was recorded: it needs the basis it was recorded under.
    const bool semBase = !r.vazio() && r.base.isEmpty();
    if (semBase) mostra();
    if (shell::Avisa_Se(semBase, QStringLiteral("Você deve informar a base legal do consentimento."),
                        EdBase_Legal, shell::MessageKind::Informacao))
        return false;
    return true;
}
