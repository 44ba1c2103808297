#pragma once
// The label settings dialog: sheet, grid of labels, margins, font and line layout, a preview of
// a full sheet of sample labels, and "Confirmar" writing etiquetas.ini.

#include "reports/labels/etiquetas_config.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFConfigurar_Etiquetas : public QDialog {
    Q_OBJECT
public:
    explicit TFConfigurar_Etiquetas(QWidget* parent = nullptr);

    // The settings of this station (defaults when the file is missing or unreadable).
    etiquetas::Configuracao Carrega_Configuracao() const;
    // Writes the values on screen; false (after an error box) when the file could not be written.
    bool Salva_Configuracao(const etiquetas::Configuracao& c);
    QString Get_Nome_Fonte(int indice) const { return etiquetas::Get_Nome_Fonte(indice); }

    void FormShow();
    void EdTipo_FolhaChange();
    void BtVisualizarClick();
    void BtconfirmaClick();
    void BtVoltarClick() { reject(); }

    // The values on screen; false after a message naming the first box that does not hold a
    // number or a check that fails (the focus is then on that box).
    bool Le_Tela(etiquetas::Configuracao& c);
    void Mostra(const etiquetas::Configuracao& c);

    QComboBox *EdTipo_Folha = nullptr, *EdPosicao = nullptr, *edtipo = nullptr, *EdFonte2 = nullptr;
    QLineEdit *EdLargura = nullptr, *EdAltura = nullptr, *EdColunas = nullptr, *EdEspaco_Col = nullptr,
              *EdLinhas = nullptr, *EdEspaco_Lin = nullptr, *EdSuperior = nullptr, *EdInferior = nullptr,
              *EdEsquerda = nullptr, *EdDireita = nullptr, *EdFonte = nullptr;
    QPushButton *BtVisualizar = nullptr, *BtConfirmar = nullptr, *BtVoltar = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};

namespace etiquetas {
// Where this station's settings live: the save path + "etiquetas.ini"; a test may point it
// elsewhere (an empty text goes back to the save path).
QString Arquivo_Configuracao();
void Usa_Arquivo_Configuracao(const QString& arquivo);
// The dialog of this run, made on first use and kept.
TFConfigurar_Etiquetas* FConfigurar_Etiquetas();
// The main menu's "Configurar Etiquetas": the dialog, modal.
void MiConfigurar_EtiquetasClick();
// The sample labels 1 to n from ETIQUETAS, in name order, laid out as `layout`.
QVector<QStringList> Etiquetas_Exemplo(int n, int layout);
} // namespace etiquetas
