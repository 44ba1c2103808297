#pragma once
// The one way a process-wide window or object is made on first use: the accessor keeps it in a
// function-local QPointer and calls
//
//     static QPointer<TFJanela> janela;
//     return primeiroUso(janela, [] { return new TFJanela; });
//
// It is made the first time it is asked for and again after it was deleted (by its parent, say).
// One with a parent goes with the parent; one without goes when the application's event loop
// ends (deleted at aboutToQuit, before the application object and the database modules).

#include <QCoreApplication>
#include <QPointer>

template <class T, class Faz> T* primeiroUso(QPointer<T>& unico, Faz&& faz) {
    if (!unico) {
        unico = faz();
        if (unico && !unico->parent() && QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, unico.data(),
                             &QObject::deleteLater);
    }
    return unico.data();
}
