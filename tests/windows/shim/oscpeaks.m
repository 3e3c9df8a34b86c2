## oscpeaks run through the stand-in host's harness (see standin_call).
function varargout = oscpeaks (varargin)
  varargout = standin_call ("oscpeaks", nargout, varargin{:});
endfunction
