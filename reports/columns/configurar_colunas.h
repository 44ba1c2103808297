#pragma once
// "Configurar Colunas": which fields of the contact list are columns, in which order, and whether
// the printed list is portrait or landscape. Reloads its content from the two settings files each
// time it is shown and writes them only on "Confirmar"; the caller reads Confirmou afterwards.

#include <QDialog>
#include <QString>

class ListQuery;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class TFConfigurar_Colunas : public QDialog {
    Q_OBJECT
public:
    explicit TFConfigurar_Colunas(QWidget* parent = nullptr);
    ~TFConfigurar_Colunas() override;

    // The list whose fields are offered, and the save path the files are named with; both set by
    // the caller before showing.
    ListQuery* Qy = nullptr;
    QString Save_Path;
    // True once "Confirmar" has written both files.
    bool Confirmou = false;

    void FormShow();
    // Defaults mode: every offered field, checked when it is a default column, and portrait.
    // File mode: the file's labels checked in file order, then the other fields unchecked, and the
    // orientation file's choice.
    void Carregar_Colunas(bool padrao);
    void BtSubirClick();
    void BtDescerClick();
    void BtLimparClick();
    void BtConfirmarClick();
    void BtVoltarClick();

    QString Arquivo_Colunas() const;
    QString Arquivo_Orientacao() const;

    QGroupBox* GbCampos = nullptr;
    QListWidget* LsOpcoes = nullptr;
    QPushButton *BtSubir = nullptr, *BtDescer = nullptr, *BtLimpar = nullptr;
    QRadioButton *CkRetrato = nullptr, *ckpaisagem = nullptr;
    QPushButton *BtConfirmar = nullptr, *BtVoltar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void adiciona(const QString& rotulo, bool marcado);
    void move(int passo);
};
