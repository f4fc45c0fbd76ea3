add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
add_compile_definitions(QT_NO_KEYWORDS)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

set(TAMBU_CORE_HEADERS
    <QDateTime> <QString> <QStringList> <algorithm> <array> <chrono> <functional> <map> <memory> <optional> <span>
    <unordered_map> <variant> <vector>)
set(TAMBU_WIDGET_HEADERS
    <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QGroupBox> <QLabel> <QLineEdit>
    <QListView> <QPushButton> <QTableView>)

# Compiles the headers of the libraries once, as the target pch_<name>, for other targets to reuse.
function(tambu_precompile name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LINK;HEADERS")
    file(CONFIGURE OUTPUT pch_${name}.cpp CONTENT "")
    add_library(pch_${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/pch_${name}.cpp)
    target_link_libraries(pch_${name} PRIVATE ${ARG_LINK})
    target_precompile_headers(pch_${name} PRIVATE ${ARG_HEADERS})
endfunction()
