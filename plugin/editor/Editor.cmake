# The editor: window, preferences, look-and-feel, top bar, EQ panel and their widgets.
# The plug-in and every program that builds the editor add this list to their sources.
set(kelm_editor_dir ${CMAKE_CURRENT_LIST_DIR})

# The look: typefaces, colours and how JUCE's widgets are drawn.
list(APPEND KELM_EDITOR_SOURCES
    ${kelm_editor_dir}/look/KelmLookAndFeel.cpp
    ${kelm_editor_dir}/look/LookRules.cpp)

# The widgets the top bar and the EQ panel are built from.
list(APPEND KELM_EDITOR_SOURCES
    ${kelm_editor_dir}/widgets/KelmSlider.cpp
    ${kelm_editor_dir}/widgets/DoubleClickTextButton.cpp
    ${kelm_editor_dir}/widgets/UnifontButtons.cpp
    ${kelm_editor_dir}/widgets/DragAwareTooltipWindow.cpp
    ${kelm_editor_dir}/widgets/WidgetRules.cpp
    ${kelm_editor_dir}/widgets/PopupMenus.cpp
    ${kelm_editor_dir}/widgets/DialogPlacement.cpp
    ${kelm_editor_dir}/widgets/Dialogs.cpp)

# The top bar: preset navigation, undo and redo, bypass, the menus and the preset dialogs.
list(APPEND KELM_EDITOR_SOURCES
    ${kelm_editor_dir}/topbar/TopBarRules.cpp
    ${kelm_editor_dir}/topbar/ProcessorBank.cpp
    ${kelm_editor_dir}/topbar/TopPanel.cpp
    ${kelm_editor_dir}/topbar/PresetActions.cpp
    ${kelm_editor_dir}/topbar/PresetExchange.cpp
    ${kelm_editor_dir}/topbar/PresetMenu.cpp
    ${kelm_editor_dir}/topbar/MainMenu.cpp)

# The EQ panel: the graph, its curves, spectra and handles, and the control column.
list(APPEND KELM_EDITOR_SOURCES
    ${kelm_editor_dir}/panel/OutFilterRow.cpp
    ${kelm_editor_dir}/panel/ControlColumn.cpp
    ${kelm_editor_dir}/panel/PanelParameters.cpp
    ${kelm_editor_dir}/panel/GraphPainter.cpp
    ${kelm_editor_dir}/panel/PlotBackground.cpp
    ${kelm_editor_dir}/panel/PanelSpectra.cpp
    ${kelm_editor_dir}/panel/GraphMouse.cpp
    ${kelm_editor_dir}/panel/GraphGeometry.cpp
    ${kelm_editor_dir}/panel/ResponseCurves.cpp
    ${kelm_editor_dir}/panel/SpectrumView.cpp
    ${kelm_editor_dir}/panel/GraphEditing.cpp
    ${kelm_editor_dir}/panel/PanelControls.cpp
    ${kelm_editor_dir}/panel/ValueEntry.cpp
    ${kelm_editor_dir}/panel/HandleDialog.cpp)

# The window that holds them, with its scaling, and the per-user preferences.
list(APPEND KELM_EDITOR_SOURCES
    ${kelm_editor_dir}/PluginEditor.cpp
    ${kelm_editor_dir}/prefs/EditorPrefs.cpp)
