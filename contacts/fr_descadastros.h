#pragma once
// The window "Descadastros" (menu "Utilitários"): the opt-out list with a search, an address
// added by hand or a file of addresses imported, and an entry removed after a question.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace contacts {

class TFDescadastros : public QDialog {
    Q_OBJECT
public:
    explicit TFDescadastros(QWidget* parent = nullptr);

    QLineEdit *EdPesquisa = nullptr, *EdEmail = nullptr;
    QPushButton *BtPesquisar = nullptr, *BtIncluir = nullptr, *BtImportar = nullptr, *BtExcluir = nullptr,
                *BtFechar = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* LbTotal = nullptr;

    // Reads the list again with the search as typed.
    void Atualiza_Lista();
    void BtIncluirClick();
    void BtExcluirClick();
    void BtImportarClick();
    // Imports the addresses of a file (after a question that shows them); how many were added.
    int importaArquivo(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
};

// The one window of the program, made on first use.
TFDescadastros* FDescadastros();
void MiDescadastrosClick();

} // namespace contacts
