// Qt's text documents and image readers need an application object; the offscreen platform needs
// no display.
#pragma once

#include <QGuiApplication>
#include <memory>

namespace cdstool {

// An application for this run, or nothing when one exists already.
std::unique_ptr<QGuiApplication> StartGuiApplication();

}  // namespace cdstool
