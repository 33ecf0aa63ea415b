# What the Windows syntax check (scripts/windows_syntax_check.py) needs to compile the application code with
# the MinGW-w64 cross compiler: for each library, one line per source file ("source"), include folder
# ("include") and definition ("define"), its own, as its build here uses them.
set(QUORVEL_WINDOWS_CHECKED_TARGETS quorvel_core quorvel_infrastructure quorvel_app app quorvel_host quorvel)
foreach(target ${QUORVEL_WINDOWS_CHECKED_TARGETS})
    set(sources "$<FILTER:$<TARGET_PROPERTY:${target},SOURCES>,INCLUDE,\\.cpp$>")
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    # The moc output that a source includes by name ("x.moc") lies in the target's own autogen folder.
    set(autogen "$<TARGET_PROPERTY:${target},BINARY_DIR>/${target}_autogen/include")
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/windows-syntax/${target}.txt"
         CONTENT "folder $<TARGET_PROPERTY:${target},SOURCE_DIR>
$<$<BOOL:${sources}>:source $<JOIN:${sources},\nsource >
>include ${autogen}
$<$<BOOL:${includes}>:include $<JOIN:${includes},\ninclude >
>$<$<BOOL:${definitions}>:define $<JOIN:${definitions},\ndefine >
>")
endforeach()
