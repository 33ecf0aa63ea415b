# The message tables and the accessor class S, generated at build time from the message files by a
# small program built first in the same build.
set(QUORVEL_L10N_DIR "${CMAKE_CURRENT_SOURCE_DIR}/ui/l10n")
set(QUORVEL_L10N_OUT "${CMAKE_CURRENT_BINARY_DIR}/generated")
# The fallback locale comes first: its file names the keys and the accessors' arguments.
set(QUORVEL_L10N_LOCALES
    "en=${QUORVEL_L10N_DIR}/messages_en.json"
    "fr=${QUORVEL_L10N_DIR}/messages_fr.json")
set(QUORVEL_L10N_FILES "${QUORVEL_L10N_DIR}/messages_en.json" "${QUORVEL_L10N_DIR}/messages_fr.json")

add_executable(message_table_generator "${QUORVEL_L10N_DIR}/generator/message_table_generator.cpp")
target_link_libraries(message_table_generator PRIVATE nlohmann_json::nlohmann_json)

set(QUORVEL_L10N_GENERATED
    "${QUORVEL_L10N_OUT}/ui/l10n/message_keys.h"
    "${QUORVEL_L10N_OUT}/ui/l10n/message_tables.cpp"
    "${QUORVEL_L10N_OUT}/ui/l10n/s.h"
    "${QUORVEL_L10N_OUT}/ui/l10n/s.cpp")
add_custom_command(
    OUTPUT ${QUORVEL_L10N_GENERATED}
    COMMAND message_table_generator "${QUORVEL_L10N_OUT}" ${QUORVEL_L10N_LOCALES}
    DEPENDS message_table_generator ${QUORVEL_L10N_FILES}
    COMMENT "Generating the message tables"
    VERBATIM)
set_source_files_properties(${QUORVEL_L10N_GENERATED} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
target_sources(quorvel_ui PRIVATE ${QUORVEL_L10N_GENERATED})
target_include_directories(quorvel_ui PUBLIC "${QUORVEL_L10N_OUT}")
