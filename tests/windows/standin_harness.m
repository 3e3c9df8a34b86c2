## Sends commands to the stand-in host's harness (standin/harness.cpp) and
## returns its answer, one cell per line:
##   reply = standin_harness ({"load oscstep /path/oscstep.so", "live"})
##   standin_harness ()        starts the harness, if it is not running yet
##   p = standin_harness ("path", p)   p as the harness spells paths
## One harness process, started on first use, serves the whole Octave session
## (one Wine start-up for a Windows harness); each request is one file.
##
## Taken from the environment:
##   OSC_STANDIN_HARNESS  the harness program
##   OSC_STANDIN_WINE     wine, to run a Windows harness under (empty: natively)
function reply = standin_harness (lines, p)
  persistent h;
  persistent ended = false;
  if (ended)
    ## A harness that ended (a plug-in's fault aborted it) answers nothing
    ## more: every later request of the session fails at once.
    error ("standin_harness: the harness has ended");
  endif
  if (isempty (h))
    h = start ();
  endif
  if (nargin == 0)
    reply = {};
  elseif (nargin == 2 && strcmp (lines, "path"))
    reply = h.path (p);
  else
    [reply, ended] = run_request (h, lines);
    if (ended)
      error ("standin_harness: the harness has ended");
    endif
  endif
endfunction

function h = start ()
  exe = getenv ("OSC_STANDIN_HARNESS");
  wine = getenv ("OSC_STANDIN_WINE");
  if (isempty (exe))
    error ("standin_harness: OSC_STANDIN_HARNESS is not set");
  endif
  if (isempty (wine))
    [h.in, h.out, h.pid] = popen2 (exe, {"--serve"});
    h.path = @(p) p;
  else
    [h.in, h.out, h.pid] = popen2 (wine, {exe, "--serve"});
    h.path = @(p) ["Z:" strrep(p, "/", "\\")];
  endif
  h.request = [tempname() ".req"];
endfunction

function [reply, ended] = run_request (h, lines)
  reply = {};
  ended = false;
  fid = fopen (h.request, "w");
  fputs (fid, [strjoin(lines, "\n") "\n"]);
  fclose (fid);
  fputs (h.in, ["run " h.path(h.request) "\n"]);
  fflush (h.in);
  ## The pipe does not block: poll it until the harness answers or ends.
  while (true)
    s = fgetl (h.out);
    if (ischar (s))
      break;
    endif
    fclear (h.out);
    ## Ended: waitpid reaps it here (its pid), or Octave's own child
    ## handler has reaped it already (-1, no such child).
    if (waitpid (h.pid, WNOHANG) != 0)
      ended = true;
      return;
    endif
    pause (0.001);
  endwhile
  if (! strcmp (strtrim (s), "done"))
    error ("standin_harness: the harness says %s", s);
  endif
  text = fileread ([h.request ".out"]);
  unlink (h.request);
  unlink ([h.request ".out"]);
  if (isempty (text) || text(end) != "\n")
    error ("standin_harness: the harness's answer is incomplete");
  endif
  ends = find (text == "\n");
  starts = [1, ends(1:end-1) + 1];
  reply = arrayfun (@(b, e) text(b:e-1), starts, ends, "UniformOutput", false);
endfunction
