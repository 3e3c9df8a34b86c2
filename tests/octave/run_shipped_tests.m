## Runs the test blocks of every .m file in FOLDER (the user's functions
## beside the plug-ins) and returns 0 when all passed, 1 otherwise; files
## without tests are named and pass.
function status = run_shipped_tests (folder)
  status = 0;
  files = glob (fullfile (folder, "*.m"));
  for i = 1:numel (files)
    [npass, ntest] = test (files{i}, "normal", stdout);
    printf ("%s: %d of %d tests passed\n", files{i}, npass, ntest);
    if (npass != ntest)
      status = 1;
    endif
  endfor
  if (isempty (files))
    printf ("no .m files in %s\n", folder);
    status = 1;
  endif
endfunction
