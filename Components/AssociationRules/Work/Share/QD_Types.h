// The shared vocabulary of the component library: growable vectors and the progress callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"

// Growable arrays indexed from 0; an empty vector holds no storage.
using TVectorInt = std::vector<int>;
using TVectorFloat = std::vector<double>;
using TVectorString = std::vector<std::string>;

// The type of every OnProgress: Sender is the reporting object, APercentValue the percent done
// (0 to 100) and AProgressText names the running stage. An empty callback reports nothing.
using TPercentProgressEvent =
    std::function<void(TObject* Sender, int APercentValue, const std::string& AProgressText)>;

// The report that every progress relay makes: fires OnProgress(Sender, Percent, Text) when
// OnProgress is assigned and Percent differs from LastPercent, which then becomes Percent.
void ReportChangedPercent(const TPercentProgressEvent& OnProgress, TObject* Sender, int Percent,
                          int& LastPercent, const std::string& Text);
