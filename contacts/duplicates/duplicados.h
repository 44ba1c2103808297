#pragma once
// "Localizar Duplicados" (menu Utilitários): finds the candidate pairs with a progress bar while
// the window paints, shows why each pair matched and both contacts side by side, and lets the user
// choose field by field what stays, merge, or set the pair aside as "Não são duplicados". Nothing
// is merged without the user.

#include "contacts/duplicates/mescla.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
struct Modulos;

class TFDuplicados : public QDialog {
    Q_OBJECT
public:
    explicit TFDuplicados(Modulos& modulos, QWidget* parent = nullptr);

    // Searches the database again (also run when the window is shown).
    void BtPesquisarClick();
    void BtMesclarClick();
    void BtNao_DuplicadosClick();

    const QVector<duplicados::Par>& pares() const { return m_pares; }

    QPushButton *BtPesquisar = nullptr, *BtMesclar = nullptr, *BtNao_Duplicados = nullptr, *BtFechar = nullptr;
    QProgressBar* PbProgresso = nullptr;
    QLabel* LbSituacao = nullptr;
    QTableWidget* GridPares = nullptr;  // "Motivo", "Contato 1", "Contato 2"
    QTableWidget* GridCampos = nullptr; // "Campo", "Contato 1", "Contato 2": the values, each checkable

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostraPar(int linha);
    void escolhe(QTableWidgetItem* item);
    void tiraPar(int linha);
    // The values the merge writes, from the ticks of the comparison.
    QHash<QString, QVariant> valoresEscolhidos() const;
    int parAtual() const;
    Modulos& m_modulos;
    QVector<duplicados::Par> m_pares;
    QHash<int, QString> m_nomes;
    QHash<QString, QVariant> m_valores1, m_valores2;
    contacts::Contato m_contato1, m_contato2; // as shown, for the merge
    bool m_ocupado = false, m_ajustando = false;
};

namespace contacts {
// Adds "Localizar Duplicados" to the main window's Utilitários menu.
void registerDuplicados();
} // namespace contacts
