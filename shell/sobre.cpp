#include "shell/sobre.h"

#include "data/primeiro_uso.h"
#include "platform/platform.h"
#include "shell/settings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace shell {

namespace {

// What a screen reader gets of a LinkLabel: a link named by its text, with its target as value
// and a press action, instead of a plain text.
class LinkAcessivel : public QAccessibleWidget {
public:
    explicit LinkAcessivel(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}
    QString text(QAccessible::Text t) const override {
        auto* link = static_cast<LinkLabel*>(widget());
        if (t == QAccessible::Name)
            return link->accessibleName().isEmpty() ? link->text() : link->accessibleName();
        if (t == QAccessible::Value) return link->target();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* interfaceDoLink(const QString& classe, QObject* objeto) {
    if (classe == QLatin1String("shell::LinkLabel") && objeto && objeto->isWidgetType())
        return new LinkAcessivel(static_cast<LinkLabel*>(objeto));
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString& text, const QString& prefix, QWidget* parent)
    : QLabel(text, parent), m_prefix(prefix) {
    static const bool instalada = (QAccessible::installFactory(interfaceDoLink), true);
    (void)instalada;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("Abre %1").arg(target()));
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
}

void LinkLabel::activate() {
    emit activated(target());
    platform::shellOpen(target());
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint())) activate();
}

void LinkLabel::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QLabel::keyPressEvent(e);
}

} // namespace shell

static QPixmap aboutPicture() {
    QPixmap pm(405, 243);
    pm.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Sans Serif"), 28, QFont::Bold);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Listavo 2011"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 120, 0, 0), Qt::AlignCenter, QStringLiteral("Contatos e e-mail"));
    return pm;
}

TFSobre* TFSobre::instance() {
    static QPointer<TFSobre> sobre;
    return primeiroUso(sobre, [] { return new TFSobre; });
}

TFSobre::TFSobre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FSobre"));
    setWindowTitle(QStringLiteral("Sobre o Listavo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Imagem"));
    picture->setPixmap(aboutPicture());
    picture->setFixedSize(405, 243);
    picture->setAccessibleName(QStringLiteral("Listavo 2011"));
    layout->addWidget(picture);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 0);
    auto* suporte = new QLabel(QStringLiteral(" >>Suporte "), this);
    suporte->setObjectName(QStringLiteral("LbSuporte"));
    QFont bold = suporte->font();
    bold.setBold(true);
    suporte->setFont(bold);
    grid->addWidget(suporte, 0, 0, 1, 2);
    auto* editora = new QLabel(QString::fromUtf8(shell::settings::kPublisherName), this);
    editora->setObjectName(QStringLiteral("LbEditora"));
    grid->addWidget(editora, 1, 0, 1, 2);

    auto* lbPag = new QLabel(QStringLiteral("Página:"), this);
    LbPagina = new shell::LinkLabel(QString::fromUtf8(shell::settings::kSupportPage),
                                    QStringLiteral("http://"), this);
    LbPagina->setObjectName(QStringLiteral("LbPagina"));
    lbPag->setBuddy(LbPagina);
    grid->addWidget(lbPag, 2, 0);
    grid->addWidget(LbPagina, 2, 1);

    auto* lbMail = new QLabel(QStringLiteral("E-mail:"), this);
    LbEmail = new shell::LinkLabel(QString::fromUtf8(shell::settings::kSupportEmail),
                                   QStringLiteral("mailto:"), this);
    LbEmail->setObjectName(QStringLiteral("LbEmail"));
    lbMail->setBuddy(LbEmail);
    grid->addWidget(lbMail, 3, 0);
    grid->addWidget(LbEmail, 3, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // The notices a program under the GPL shows to its users.
    auto* licenca =
        new QLabel(QStringLiteral("© 2011-2026 %1. Software livre: pode ser redistribuído e modificado "
                                  "sob os termos da GNU GPL, versão 3 ou posterior. Sem nenhuma garantia.")
                       .arg(QString::fromUtf8(shell::settings::kPublisherName)),
                   this);
    licenca->setObjectName(QStringLiteral("LbLicenca"));
    licenca->setWordWrap(true);
    licenca->setContentsMargins(12, 6, 12, 0);
    layout->addWidget(licenca);
    setFixedSize(sizeHint().expandedTo(QSize(405, 330)));
}
