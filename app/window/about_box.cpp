/*
 * Builds the text of the About box as one HTML string, translating and escaping its phrases piece
 * by piece while the tags stay outside, and hands it to prompts().
 */
#include "app/window/about_box.h"

#include "app/ui/prompts.h"
#include "app/ui/translate.h"

namespace {

QString translatedHtml(const QString& english)
{
    // Escaping follows translation: the lookup gets the plain English text, and a & or < in the
    // result shows as itself rather than as markup.
    return translate(english).toHtmlEscaped();
}

QString section(const QString& heading, const QString& text)
{
    // Both texts go in with one call, so a %2 within the heading would not be filled.
    return QString("<b>%1</b><br>%2<br><br>").arg(translatedHtml(heading), translatedHtml(text));
}

QString supportedDevices()
{
    QString html = QString("<br><br><b>%1</b><ul>").arg(translatedHtml("Supported devices"));
    for (const char* product :
         {"KestelVNA (USB serial, 101 / 401 points)", "MorvaVNA (USB, binary protocol, up to 6.3 GHz)",
          "SabrelVNA (USB, two-port S11/S21/S12/S22, 12-term calibration)",
          "SabrelCAL (electronic-calibration module)"})
        html += QString("<li>%1</li>").arg(translatedHtml(product));
    return html + "</ul>";
}

} // namespace

void showAbout(QWidget* parent, const QString& buildTime)
{
    // The version is joined to its neighbours as adjacent literals, so the macro must be a string
    // literal.
    QString html = "<b>Quarlyn " QUARLYN_VERSION "</b><br>";
    html += translatedHtml("Vector network analyser for the KestelVNA, MorvaVNA and SabrelVNA families.");
    html += supportedDevices();
    html += section("Calibration", "SOL / SOLT, 12-term two-port SOLT, electronic calibration with a SabrelCAL module, "
                                   "port extension, one slot set per device family.");
    html += section("Firmware update", "STM32 DFU (KestelVNA), serial bootloader (MorvaVNA), .vnafw (SabrelVNA); "
                                       "the device restarts into the new firmware when the update is done.");
    html += translatedHtml("Built with Qt, QCustomPlot, libusb, libxcb, FFTW and zlib.") + "<br>";
    html += translatedHtml("Product names and trademarks belong to their respective owners.") + "<br><br>";
    html += translateArgs("Build {0}", {buildTime}) + "<br>orvane.example";
    prompts().about(parent, translate("About Quarlyn"), html);
}
