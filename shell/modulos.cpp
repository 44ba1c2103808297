#include "shell/modulos.h"

#include "shell/dm_db.h"
#include "shell/shared.h"

static Modulos* g_modulos = nullptr;

Modulos* Dm() {
    return g_modulos;
}

namespace shell {

Modulos& criaModulos(TDmDB& dm, QObject* owner) {
    ModulosContexto ctx;
    ctx.util = shell::Sql();
    ctx.lista = shell::Lista();
    ctx.registro = shell::Registro();
    g_modulos = new Modulos(dm.Db, dm.Trans, dm.Trans_Up, ctx);
    // Lives as long as its owner (the application object).
    QObject::connect(owner, &QObject::destroyed, [] {
        delete g_modulos;
        g_modulos = nullptr;
    });
    return *g_modulos;
}

} // namespace shell
