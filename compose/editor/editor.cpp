#include "compose/editor/editor.h"

#include "compose/editor/campos.h"
#include "compose/editor/editor_mail.h"
#include "compose/editor/enderecos.h"
#include "compose/editor/envio_contatos.h"
#include "contacts/descadastros_pagina.h"
#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "platform/platform.h"
#include "shell/messages.h"
#include "shell/util.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace compose {

namespace {
const QString TextoEspera = QStringLiteral(" Carregando os e-mail's... Aguarde um momento...");
const QString Email = QStringLiteral("EMAIL");
} // namespace

EnvioContatos::EnvioContatos(TFrContatos* page) : QObject(page), m_page(page) {
    setObjectName(QStringLiteral("EnvioContatos"));
    QMenu* menu = page->Popup_Email;
    QMenu* viaListavo = menu->addMenu(QStringLiteral("Via Listavo"));
    viaListavo->menuAction()->setObjectName(QStringLiteral("ViaListavo1"));
    QAction* a = viaListavo->addAction(QStringLiteral("Enviar e-mail para contato(s) selecionado(s)"));
    a->setObjectName(QStringLiteral("listavo_selecionados"));
    connect(a, &QAction::triggered, this, &EnvioContatos::listavo_selecionadosClick);
    a = viaListavo->addAction(QStringLiteral("Enviar e-mail para todos contatos listados"));
    a->setObjectName(QStringLiteral("Listavo_todos"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Listavo_todosClick);
    QMenu* padrao = menu->addMenu(QStringLiteral("Via Correio Padrão"));
    padrao->menuAction()->setObjectName(QStringLiteral("ViaCorreioPadro1"));
    a = padrao->addAction(QStringLiteral("Enviar e-mail para contato(s) selecionado(s)"));
    a->setObjectName(QStringLiteral("Mail_padrao_selecionados"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Mail_padrao_selecionadosClick);
    a = padrao->addAction(QStringLiteral("Enviar e-mail para todos contatos listados"));
    a->setObjectName(QStringLiteral("Mail_padrao_todos"));
    connect(a, &QAction::triggered, this, &EnvioContatos::Mail_padrao_todosClick);
}

bool EnvioContatos::temContatos() const {
    return m_page->Qy && m_page->Qy->isOpen() && !m_page->Qy->isEmpty();
}

QString EnvioContatos::enderecoAtual() const {
    return m_page->Qy->value(m_page->Grid->currentRowNumber(), Email).toString();
}

QStringList EnvioContatos::enderecosListados() const {
    ListQuery* q = m_page->Qy;
    q->fetchAll(); // the grid reads lazily; "all listed" means every row
    QStringList out;
    for (int r = 0; r < q->fetchedCount(); ++r)
        out << q->value(r, Email).toString();
    return nonEmpty(out);
}

QStringList EnvioContatos::enderecosMarcados() const {
    QStringList out;
    for (int r : m_page->Grid->markedRows())
        out << m_page->Qy->value(r, Email).toString();
    return nonEmpty(out);
}

void EnvioContatos::listavo_selecionadosClick() {
    if (!temContatos()) return;
    FUtil()->Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    TFEditor_Mail* ed = Editor_Mail();
    ed->LsLista.clear();
    ed->LsValores.clear();
    if (m_page->Grid->markedRows().isEmpty()) {
        ed->LsLista << enderecoAtual(); // even when it is empty: the runner then says so
        ed->LsValores << valoresDaLinha(*m_page->Qy, m_page->Grid->currentRowNumber());
    } else {
        const Destinatarios d = destinatariosDasLinhas(*m_page->Qy, m_page->Grid->markedRows());
        ed->LsLista << d.linhas;
        ed->LsValores << d.valores;
    }
    ed->mostraDestinatarios();
    ed->exec();
    FUtil()->Abre_Fecha_Texto(false, m_page->EdTexto);
}

void EnvioContatos::Listavo_todosClick() {
    if (!temContatos()) return;
    const int linha = m_page->Grid->currentRowNumber();
    FUtil()->Abre_Fecha_Grid(false, m_page->Grid);
    FUtil()->Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    TFEditor_Mail* ed = Editor_Mail();
    const Destinatarios d = destinatariosListados(*m_page->Qy);
    ed->LsLista = d.linhas;
    ed->LsValores = d.valores;
    ed->mostraDestinatarios();
    ed->exec();
    FUtil()->Abre_Fecha_Grid(true, m_page->Grid);
    m_page->Grid->goToRow(linha);
    FUtil()->Abre_Fecha_Texto(false, m_page->EdTexto);
}

void EnvioContatos::Envia_Email_Padrao(bool selecionados) {
    if (!temContatos()) return;
    const QList<int> marcadas = selecionados ? m_page->Grid->markedRows() : QList<int>();
    const int linha = m_page->Grid->currentRowNumber();
    FUtil()->Abre_Fecha_Grid(false, m_page->Grid);
    FUtil()->Abre_Fecha_Texto(true, m_page->EdTexto, TextoEspera);
    QStringList enderecos;
    if (!selecionados) {
        enderecos = enderecosListados();
    } else if (!marcadas.isEmpty()) {
        for (int r : marcadas)
            enderecos << m_page->Qy->value(r, Email).toString();
        enderecos = nonEmpty(enderecos);
    } else {
        enderecos << m_page->Qy->value(linha, Email).toString();
    }
    FUtil()->Abre_Fecha_Grid(true, m_page->Grid);
    m_page->Grid->goToRow(linha);
    FUtil()->Abre_Fecha_Texto(false, m_page->EdTexto);
    if (nonEmpty(enderecos).isEmpty()) enderecos = {m_page->Qy->value(linha, Email).toString()};
    const int r = platform::shellOpen(mailtoLink(nonEmpty(enderecos)));
    FUtil()->Avisa_Se(r <= 32, QStringLiteral("Erro ao criar e-mail."), nullptr, shell::Erro);
}

void registerEditor() {
    contacts::addContactsPageExtension([](TFrContatos* page) { new EnvioContatos(page); });
    // After the ways of sending, in the same menu.
    contacts::registerDescadastros();
}

} // namespace compose
