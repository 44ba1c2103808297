/*
 * Builds a button row wired to its dialog, a labelled form row and a colour button that holds its
 * own value. In BotaoCor the constructor, the menu and the picker all change the colour through
 * setCor, which stores it, redraws the button and emits corMudou, so face and value stay in step.
 */
#include "compose/editor/dialogos.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

namespace compose {

QDialogButtonBox* botoesOkCancelar(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    b->setObjectName(QStringLiteral("Botoes"));
    b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    b->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtOk"));
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    b->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtCancelar"));
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

// The buddy lets an "&" shortcut in the label move the focus to `campo`. The accessible name drops
// the marks: "&Cor:" is read as "Cor".
void linha(QFormLayout* form, const QString& texto, QWidget* campo, const char* nome) {
    campo->setObjectName(QString::fromLatin1(nome));
    auto* rotulo = new QLabel(texto, form->parentWidget());
    rotulo->setBuddy(campo);
    campo->setAccessibleName(QString(texto).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    form->addRow(rotulo, campo);
}

BotaoCor::BotaoCor(const QString& titulo, bool permiteNenhuma, QWidget* parent)
    : QPushButton(parent), m_titulo(titulo), m_permiteNenhuma(permiteNenhuma) {
    // Push buttons in a QDialog are auto-default, so Enter on this one would open the picker
    // instead of accepting the dialog.
    setAutoDefault(false);
    setCor(permiteNenhuma ? QColor() : QColor(Qt::black));
    connect(this, &QPushButton::clicked, this, &BotaoCor::escolhe);
}

void BotaoCor::setCor(const QColor& c) {
    m_cor = c;
    QPixmap amostra(24, 12);
    amostra.fill(c.isValid() ? c : QColor(Qt::transparent));
    setIcon(c.isValid() ? QIcon(amostra) : QIcon());
    setText(c.isValid() ? c.name() : QStringLiteral("Nenhuma"));
    // Emitted even when the colour is unchanged, so a connected slot that calls setCor again would
    // recurse.
    emit corMudou(c);
}

void BotaoCor::escolhe() {
    if (m_permiteNenhuma) {
        // "Nenhuma" first, then the picker: a screen reader reaches both as menu items.
        QMenu m(this);
        QAction* nenhuma = m.addAction(QStringLiteral("Nenhuma"));
        QAction* outra = m.addAction(QStringLiteral("Escolher cor..."));
        QAction* escolhida = m.exec(mapToGlobal(QPoint(0, height())));
        if (escolhida == nenhuma) setCor(QColor());
        // A dismissed menu returns null, which also differs from `outra`, so the colour stays and
        // no picker opens.
        if (escolhida != outra) return;
    }
    const QColor c = QColorDialog::getColor(m_cor.isValid() ? m_cor : QColor(Qt::white), this, m_titulo);
    if (c.isValid()) setCor(c);
}

} // namespace compose
