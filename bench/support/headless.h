#pragma once
// What the database drivers share beside their start-up (driver.h): the list runner and the data
// modules' context without windows.

#include "data/grid/lista_util.h"
#include "data/modules/modules.h"
#include "data/sql_util.h"
#include "support/driver.h"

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
