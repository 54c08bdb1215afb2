import { createRoot } from 'react-dom/client';
// First, so that the screens' style sheets come after the shared ones.
import { fetchSoonWanted } from './ui';
import { askOAuthProviders } from './accounts/oauthProviders';
import { ignoreFailure } from './lib/errors';
import { afterFirstList, startMailbox } from './mailbox/subscriptions';
import { AppShell } from './shell/AppShell';
import { finishWritingAtQuit, tameBrowser } from './shell/pageHandlers';

document.documentElement.dataset.theme = 'light';
tameBrowser();
finishWritingAtQuit();
// Before the first drawing, so that the native side reads the mail while the page draws.
startMailbox();
afterFirstList(() => {
  void fetchSoonWanted().catch(ignoreFailure);
  // Known before the accounts screen or the guide shows the sign-in buttons.
  void askOAuthProviders().catch(ignoreFailure);
});
// The engine lays text out in the fallback fonts while Inter still loads, and builds each of them for every size and
// weight on screen, which costs the start far more than the fonts' loading: asked for now, they are in by the first
// layout. The second character brings in the face of accented Latin beyond Latin-1.
void document.fonts.load('1em Inter', 'a\u0101').catch(ignoreFailure);
createRoot(document.getElementById('root')!).render(<AppShell />);
