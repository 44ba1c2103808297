#pragma once
// What the database drivers share: the programs' folder and the list runner without windows.

#include "data/grid/lista_util.h"
#include "data/modules/modules.h"
#include "data/sql_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The programs' folder (settings, engine configuration): LISTAVO_BIN, else the build's bin/
// beside bench/bin/ where the drivers land.
inline QString benchBinDir() {
    // A clean path: the engine finds its character sets only under one without "..".
    return qEnvironmentVariable("LISTAVO_BIN",
                                QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../../bin"));
}

// The list runner with no grid to route events from: the drivers use only its query handling.
struct ListaSemJanela : ListaUtil {
    void OnMouseWheelDown_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnMouseWheelUp_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnKeyPress_Pesquisa_Grid(QObject*, QChar&) override {}
};

// What the data modules need from a program, without its windows.
struct ContextoSemJanela {
    ContextoSemJanela() {
        ctx.util = &util;
        ctx.lista = &lista;
    }
    ContextoSemJanela(const ContextoSemJanela&) = delete;
    ContextoSemJanela& operator=(const ContextoSemJanela&) = delete;
    SqlUtil util;
    ListaSemJanela lista;
    ModulosContexto ctx;
};
